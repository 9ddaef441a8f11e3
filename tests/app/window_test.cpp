// The main window: its state after creation, the Resolution commands, the
// commands that do nothing, and captions and messages posted by the
// emulation thread.
#include <QAction>
#include <QMainWindow>
#include <QTest>

#include <thread>

#include "app/app_icon.h"
#include "app/app_window.h"
#include "app/main_menu.h"
#include "app/main_window.h"
#include "app_test_support.h"
#include "core/machine_state.h"
#include "door/machine_door.h"
#include "core/platform.h"

namespace {

QString RomDirectory() { return QString::fromLocal8Bit(DialogFolder().c_str()); }

// Runs `call` on a thread of its own, as the emulation thread would.
template <typename Call>
void OnAnotherThread(Call call) {
    std::thread other(call);
    other.join();
}

}  // namespace

class WindowTest : public QObject {
    Q_OBJECT

private slots:
    void init() { OpenTestWindow(); }
    void cleanup() { CloseTestWindow(); }

    void stateAfterCreation() {
        QCOMPARE(AppWindow->windowTitle(), QStringLiteral("Zolvo"));
        QCOMPARE(Machine.MainWindow.load(), static_cast<void*>(AppWindow));
        QCOMPARE(int(Machine.Paused.load()), 1);
        QVERIFY(EmulationThreadHandle.joinable());
        QCOMPARE(RomDirectory(), QStringLiteral("."));
        QCOMPARE(PictureWidget->size(), QSize(320, 288));
        QCOMPARE(AppWindow->pos(), QPoint(50, 50));
        QVERIFY(Machine.OpcodeTable[0] != nullptr);
        QVERIFY(Machine.OpcodeTable[511] != nullptr);
        QCOMPARE(Machine.RomImage, nullptr);
    }

    // The offscreen screen is 32 bits deep: 8-8-8 in 4 bytes, 160 of them a row.
    void displayFormatFixedBeforeTheReset() {
        QCOMPARE(Machine.BytesPerPixel, 4);
        QCOMPARE(Machine.FramePitch, 640);
        QCOMPARE(Machine.RedShift, 16);
        QCOMPARE(Machine.GreenShift, 8);
        QCOMPARE(Machine.BlueShift, 0);
        QCOMPARE(Machine.RedWidth, 8);
        QCOMPARE(Machine.GreenWidth, 8);
        QCOMPARE(Machine.BlueWidth, 8);
    }

    void iconIsOurOwnDrawing() {
        QImage icon = DrawIconImage();
        QCOMPARE(icon.size(), QSize(32, 32));
        QCOMPARE(icon.pixelColor(0, 0).alpha(), 0);     // a transparent corner
        QVERIFY(icon.pixelColor(11, 7).green() > 150);  // the green screen
        QVERIFY(!AppWindow->windowIcon().isNull());
    }

    void resolutionCommands_data() {
        QTest::addColumn<int>("id");
        QTest::addColumn<QSize>("client");
        QTest::newRow("1x1") << CMD_SIZE_1X << QSize(160, 144);
        QTest::newRow("2x2") << CMD_SIZE_2X << QSize(320, 288);
        QTest::newRow("3x3") << CMD_SIZE_3X << QSize(480, 432);
        QTest::newRow("4x4") << CMD_SIZE_4X << QSize(640, 576);
    }

    // Each size from each other size, and back to 50, 50 from wherever the
    // window was.
    void resolutionCommands() {
        QFETCH(int, id);
        QFETCH(QSize, client);
        for (int before : {CMD_SIZE_4X, CMD_SIZE_1X, CMD_SIZE_3X}) {
            FindCommand(before)->trigger();
            AppWindow->move(300, 200);
            QTRY_COMPARE(AppWindow->pos(), QPoint(300, 200));
            FindCommand(id)->trigger();
            QTRY_COMPARE(PictureWidget->size(), client);
            QTRY_COMPARE(AppWindow->pos(), QPoint(50, 50));
        }
    }

    // About, the Sound items, the grayed "(empty)" Recent item (id 0), an id no
    // item has and a Recent entry that is not there leave the window, the
    // pause, the load and the dialog alone.
    void commandsThatDoNothing() {
        FindCommand(CMD_SIZE_3X)->trigger();
        QTRY_COMPARE(PictureWidget->size(), QSize(480, 432));
        for (int id : {CMD_ABOUT, CMD_SOUND_ON, CMD_SOUND_OFF, CMD_SOUND_MONO, CMD_SOUND_STEREO, CMD_RATE_8000,
                       CMD_RATE_11025, CMD_RATE_22050, CMD_RATE_44100, 40002, CMD_RECENT_FIRST, 0})
            if (QAction* action = FindCommand(id)) action->trigger();
        QTest::qWait(50);
        QVERIFY(AppWindow->isVisible());
        QCOMPARE(PictureWidget->size(), QSize(480, 432));
        QCOMPARE(AppWindow->windowTitle(), QStringLiteral("Zolvo"));
        QCOMPARE(int(Machine.Paused.load()), 1);
        QCOMPARE(int(Machine.LoadPending.load()), 0);
        QVERIFY(Dialogs.Folders.isEmpty());
        QVERIFY(ShownMessages.empty());
    }

    // The caption arrives from the emulation thread as the header's bytes.
    void captionFromAnotherThread() {
        OnAnotherThread([] { Platform.SetCaption("Mirt - \xC4PFEL 1"); });
        QTRY_COMPARE(AppWindow->windowTitle(), QString::fromLatin1("Mirt - \xC4PFEL 1"));
        OnAnotherThread([] { Platform.SetCaption("Mirt - "); });
        QTRY_COMPARE(AppWindow->windowTitle(), QStringLiteral("Mirt - "));
    }

    // Signalling never waits for the window thread: the calls return while it is
    // busy here, and the caption changes only once it gets back to its events.
    void captionPostingDoesNotWait() {
        Platform.SetCaption("Mirt - FIRST");
        Platform.SetCaption("Mirt - SECOND");
        QCOMPARE(AppWindow->windowTitle(), QStringLiteral("Zolvo"));
        QTRY_COMPARE(AppWindow->windowTitle(), QStringLiteral("Mirt - SECOND"));
    }

    void loadFailureShownInAMessageBox() {
        OnAnotherThread([] { Platform.ReportLoadFailure("Cannot load \"x.gb\": it vanished."); });
        QTRY_COMPARE(int(ShownMessages.size()), 1);
        QCOMPARE(ShownMessages[0].Caption, QStringLiteral("Zolvo"));
        QCOMPARE(ShownMessages[0].Text, QStringLiteral("Cannot load \"x.gb\": it vanished."));
    }

    // A load can report two problems at once (the old game's save could not be
    // written, the new game's save has the wrong size): both are shown, in
    // order, and neither replaces the other.
    void messagesInARowAllShownInOrder() {
        OnAnotherThread([] {
            Platform.ReportSaveProblem("first");
            Platform.ReportSaveProblem("second");
            Platform.ReportLoadFailure("third");
        });
        QTRY_COMPARE(int(ShownMessages.size()), 3);
        QCOMPARE(ShownMessages[0].Text, QStringLiteral("first"));
        QCOMPARE(ShownMessages[1].Text, QStringLiteral("second"));
        QCOMPARE(ShownMessages[2].Text, QStringLiteral("third"));
    }
};

QTEST_MAIN(WindowTest)
#include "window_test.moc"
