// Input recordings from the desktop program: Files > Record Input and Stop
// Recording, with the keyboard and a controller pressing keys whenever they
// do, write a recording beside the cartridge that the headless runner plays
// to the same last frame.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "app/app_window.h"
#include "app/joypad_input.h"
#include "app/main_menu.h"
#include "app_test_support.h"
#include "door/machine_door.h"
#include "core/machine_state.h"  // KEY_RIGHT ...

namespace {

// Chooses a Files item as a player does: the menu opens (and offers what can
// be done now), then the item is triggered.
void ChooseFilesItem(int id) {
    QAction* item = FindCommand(id);
    emit qobject_cast<QMenu*>(item->parent())->aboutToShow();
    QVERIFY(item->isEnabled());
    item->trigger();
}

}  // namespace

class RecordingTest : public QObject {
    Q_OBJECT

private slots:
    void init() { OpenTestWindow(); }
    void cleanup() { CloseTestWindow(); }

    void aRecordingMadeInTheWindowReplaysExactly() {
        QTemporaryDir folder;
        QString rom = folder.filePath(QStringLiteral("game.gbc"));
        QVERIFY(QFile::copy(QStringLiteral(ZOLVO_DEMO_ROM), rom));
        QVERIFY(!FindCommand(CMD_RECORD_INPUT)->isEnabled());
        QVERIFY(RequestCartridgeLoad(rom.toLocal8Bit().constData()));
        QTRY_VERIFY(AppWindow->windowTitle().startsWith(QStringLiteral("Mirt - ")));
        QTest::qWait(300);  // the recording starts in the middle of the game
        QString caption = AppWindow->windowTitle();

        ChooseFilesItem(CMD_RECORD_INPUT);
        QTRY_VERIFY(IsRecordingInput());
        QTRY_VERIFY(AppWindow->windowTitle().endsWith(QStringLiteral(" (recording input)")));
        // Keys at whatever moment the window thread gets to them, from the
        // keyboard and the controller, some held by both at once.
        SendKey(PictureWidget, true, Qt::Key_A);  // Start
        QTest::qWait(70);
        SendKey(PictureWidget, false, Qt::Key_A);
        QTest::qWait(150);
        SetJoypadSource(KEY_RIGHT, SOURCE_CONTROLLER, true);
        QTest::qWait(45);
        SendKey(PictureWidget, true, Qt::Key_Right);
        QTest::qWait(90);
        SetJoypadSource(KEY_RIGHT, SOURCE_CONTROLLER, false);  // the keyboard still holds it
        QTest::qWait(60);
        SendKey(PictureWidget, true, Qt::Key_X);  // A
        SetJoypadSource(KEY_UP, SOURCE_CONTROLLER, true);
        QTest::qWait(33);
        SendKey(PictureWidget, false, Qt::Key_Right);
        SendKey(PictureWidget, false, Qt::Key_X);
        SetJoypadSource(KEY_UP, SOURCE_CONTROLLER, false);
        QTest::qWait(200);
        ChooseFilesItem(CMD_STOP_RECORDING);
        QTRY_VERIFY(!IsRecordingInput());
        QTRY_COMPARE(AppWindow->windowTitle(), caption);
        QString recording = folder.filePath(QStringLiteral("game-0001.zrec"));
        QTRY_VERIFY(QFile::exists(recording));

        QProcess replay;
        replay.start(QStringLiteral(ZOLVO_HEADLESS), {rom, QStringLiteral("--no-save"), QStringLiteral("--replay"), recording});
        QVERIFY(replay.waitForFinished(60000));
        QCOMPARE(replay.exitCode(), 0);
        QVERIFY(ShownMessages.empty());
    }
};

QTEST_MAIN(RecordingTest)
#include "recording_test.moc"
