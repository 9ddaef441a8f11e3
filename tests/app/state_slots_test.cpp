// Machine states in the desktop program: Shift+F1-F4 and Files > Save State
// save slot 1-4 beside the cartridge, F1-F4 and Files > Load State load it,
// and a state that cannot be loaded is shown in a message box.
#include <QApplication>
#include <QAction>
#include <QFile>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTest>

#include "app/app_window.h"
#include "app/main_menu.h"
#include "app/presenter.h"
#include "app/rom_dialog.h"
#include "app_test_support.h"
#include "core/machine_state.h"
#include "door/machine_door.h"

namespace {

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool AnyMessageNames(const QString& text) {
    for (const ShownMessage& message : ShownMessages)
        if (message.Text.contains(text)) return true;
    return false;
}

void PressKey(int key, int modifiers = 0) {
    SendKey(PictureWidget, true, key, false, modifiers);
    SendKey(PictureWidget, false, key, false, modifiers);
}

}  // namespace

class StateSlotsTest : public QObject {
    Q_OBJECT

    QTemporaryDir Folder;
    QString Rom;

    QString Slot(int n) const { return Folder.filePath(QStringLiteral("game.ss%1").arg(n)); }

private slots:
    void init() {
        QVERIFY(Folder.isValid());
        Rom = Folder.filePath(QStringLiteral("game.gb"));
        for (int n = 1; n <= 4; ++n) QFile::remove(Slot(n));
        QFile::remove(Rom);
        QVERIFY(QFile::copy(TestRom("app_picture"), Rom));
        OpenTestWindow();
        QVERIFY(SubmitRomFile(Rom));
        QTRY_VERIFY(HasPresentedFrame());
    }
    void cleanup() { CloseTestWindow(); }

    // Paused, a state loaded and saved again is the same file: the key saves
    // slot 2, the menu loads it after the game ran on, the menu saves slot 3.
    void keysAndMenuSaveAndLoadTheSlotsBesideTheCartridge() {
        PressKey(Qt::Key_P);
        PressKey(Qt::Key_F2, Qt::ShiftModifier);
        QTRY_VERIFY(!ReadAll(Slot(2)).isEmpty());
        PressKey(Qt::Key_P);  // the game runs on
        QTest::qWait(100);
        PressKey(Qt::Key_P);
        FindCommand(CMD_LOAD_STATE_1 + 1)->trigger();
        FindCommand(CMD_SAVE_STATE_1 + 2)->trigger();
        QTRY_VERIFY(!ReadAll(Slot(3)).isEmpty());
        QCOMPARE(ReadAll(Slot(3)), ReadAll(Slot(2)));
        // F2 loads slot 2 as the menu does.
        PressKey(Qt::Key_F2);
        PressKey(Qt::Key_F4, Qt::ShiftModifier);
        QTRY_VERIFY(!ReadAll(Slot(4)).isEmpty());
        QCOMPARE(ReadAll(Slot(4)), ReadAll(Slot(2)));
        QVERIFY(ShownMessages.empty());
        QCOMPARE(AppWindow->windowTitle(), QStringLiteral("Mirt - APPPICTURE"));
    }

    // The player's keys are the player's: Right held at Shift+F1 and let go
    // before F1 is let go after the load too, and the reverse.
    void aLoadedStateLeavesTheKeysThePlayerHolds() {
        const struct {
            bool HeldAtSave, HeldAtLoad;
        } cases[] = {{true, false}, {false, true}};
        for (const auto& c : cases) {
            QFile::remove(Slot(1));
            if (c.HeldAtSave) SendKey(PictureWidget, true, Qt::Key_Right);
            PressKey(Qt::Key_F1, Qt::ShiftModifier);
            QTRY_VERIFY(!ReadAll(Slot(1)).isEmpty());
            SendKey(PictureWidget, c.HeldAtLoad, Qt::Key_Right);
            uint32_t restarts = PictureRestarts();
            PressKey(Qt::Key_F1);
            QTRY_VERIFY(PictureRestarts() != restarts);
            QTest::qWait(50);  // the game runs on from the state
            QCOMPARE(JoypadState()[KEY_RIGHT], c.HeldAtLoad ? 0 : 1);
            SendKey(PictureWidget, false, Qt::Key_Right);
        }
        QVERIFY(ShownMessages.empty());
    }

    void aRefusedStateIsShownAndTheGameGoesOn() {
        QFile bad(Slot(1));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("not a state at all, but long enough to have a header of its own.........");
        bad.close();
        PressKey(Qt::Key_F1);
        QTRY_VERIFY(AnyMessageNames(QStringLiteral("not a machine state")));
        PressKey(Qt::Key_F3);  // nothing saved in slot 3
        QTRY_VERIFY(AnyMessageNames(QStringLiteral("game.ss3")));
        QCOMPARE(AppWindow->windowTitle(), QStringLiteral("Mirt - APPPICTURE"));
        QCOMPARE(int(Machine.Paused.load()), 0);
    }
};

QTEST_MAIN(StateSlotsTest)
#include "state_slots_test.moc"
