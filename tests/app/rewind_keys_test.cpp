// Going back and stepping forward from the keyboard: N runs exactly one frame
// while paused, Backspace held goes back and survives auto-repeat, and both
// are the program's own keys.
#include <QTest>

#include <atomic>

#include "app/app_window.h"
#include "app/settings.h"
#include "app_test_support.h"
#include "door/machine_door.h"
#include "core/machine_state.h"
#include "core/platform.h"
#include "door/rewind_history.h"

namespace {

std::atomic<int> FramesShown{0};
void (*ShowFrame)(void*) = nullptr;

// Counts the frames the machine hands to the presenter, then hands them on.
void CountAndShow(void* window) {
    FramesShown.fetch_add(1);
    ShowFrame(window);
}

// Loads a cartridge and lets it run a little; the frame counter is in place
// before the emulation thread is woken again.
void StartCartridge(const char* name) {
    ShowFrame = Platform.PresentFrame;
    Platform.PresentFrame = CountAndShow;
    QVERIFY(RequestCartridgeLoad(TestRom(name).toLocal8Bit().constData()));
    QTRY_VERIFY(FramesShown.load() > 5);
}

}  // namespace

class RewindKeysTest : public QObject {
    Q_OBJECT

private slots:
    void init() { OpenTestWindow(); }
    void cleanup() { CloseTestWindow(); }

    void nStepsOneFrameWhilePaused() {
        StartCartridge("app_picture");
        SendKey(PictureWidget, true, Qt::Key_P);
        SendKey(PictureWidget, false, Qt::Key_P);
        QTest::qWait(100);  // a frame under way when P came stops where it is
        FramesShown.store(0);
        for (int i = 0; i < 3; ++i) {
            SendKey(PictureWidget, true, Qt::Key_N);
            SendKey(PictureWidget, false, Qt::Key_N);
        }
        QTRY_COMPARE(FramesShown.load(), 3);
        QTest::qWait(200);
        QCOMPARE(FramesShown.load(), 3);
        QVERIFY(IsPaused());
    }

    void nDoesNothingWhileRunning() {
        StartCartridge("app_picture");
        SendKey(PictureWidget, true, Qt::Key_N);
        SendKey(PictureWidget, false, Qt::Key_N);
        QVERIFY(!IsPaused());
    }

    // Auto-repeat sends release and press pairs while the key is held; only
    // the real release ends the rewind.
    void backspaceHeldRewindsThroughAutoRepeat() {
        StartCartridge("app_picture");
        QVERIFY(!IsRewinding());
        SendKey(PictureWidget, true, Qt::Key_Backspace);
        QVERIFY(IsRewinding());
        SendKey(PictureWidget, false, Qt::Key_Backspace, true);
        SendKey(PictureWidget, true, Qt::Key_Backspace, true);
        QVERIFY(IsRewinding());
        SendKey(PictureWidget, false, Qt::Key_Backspace);
        QVERIFY(!IsRewinding());
        QCOMPARE(JoypadState(), std::vector<int>(8, 1));
    }

    // Going back into frames played with Right held, after letting Right go,
    // leaves Right let go: the game does not walk on by itself.
    void goingBackLeavesTheKeysThePlayerHolds() {
        StartCartridge("app_picture");
        SendKey(PictureWidget, true, Qt::Key_Right);
        int shown = FramesShown.load();
        QTRY_VERIFY(FramesShown.load() > shown + 10);
        SendKey(PictureWidget, false, Qt::Key_Right);
        uint32_t restarts = PictureRestarts();
        SendKey(PictureWidget, true, Qt::Key_Backspace);
        QTRY_VERIFY(PictureRestarts() - restarts >= 5);  // a step back is a picture restart
        SendKey(PictureWidget, false, Qt::Key_Backspace);
        QTest::qWait(50);  // the game runs on from there
        QCOMPARE(JoypadState(), std::vector<int>(8, 1));
    }

    void rewindSecondsComeFromTheSettings() {
        QCOMPARE(RewindSeconds(), REWIND_DEFAULT_SECONDS);
        QCOMPARE(Settings.RewindSeconds, REWIND_DEFAULT_SECONDS);
    }
};

QTEST_MAIN(RewindKeysTest)
#include "rewind_keys_test.moc"
