// The keyboard table: the eight joypad keys, auto-repeat, P, Tab, keys that
// do nothing, and which widgets' keys count.
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include "app/app_window.h"
#include "app/frame_pacer.h"
#include "app_test_support.h"
#include "core/machine_state.h"

namespace {

// The joypad state with only `button` pressed (0), or none if it is -1.
std::vector<int> OnlyPressed(int button) {
    std::vector<int> state(8, 1);
    if (button >= 0) state[button] = 0;
    return state;
}

}  // namespace

class KeyboardTest : public QObject {
    Q_OBJECT

private slots:
    void init() { OpenTestWindow(); }
    void cleanup() { CloseTestWindow(); }

    void joypadKeys_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("button");
        QTest::newRow("Down") << int(Qt::Key_Down) << KEY_DOWN;
        QTest::newRow("Up") << int(Qt::Key_Up) << KEY_UP;
        QTest::newRow("Left") << int(Qt::Key_Left) << KEY_LEFT;
        QTest::newRow("Right") << int(Qt::Key_Right) << KEY_RIGHT;
        QTest::newRow("A is Start") << int(Qt::Key_A) << KEY_START;
        QTest::newRow("S is Select") << int(Qt::Key_S) << KEY_SELECT;
        QTest::newRow("X is button A") << int(Qt::Key_X) << KEY_A;
        QTest::newRow("Z is button B") << int(Qt::Key_Z) << KEY_B;
    }

    // Down presses exactly its button; a held key's repeats keep it pressed,
    // including the release/press pairs the platform inserts; the real
    // release lets go.
    void joypadKeys() {
        QFETCH(int, key);
        QFETCH(int, button);
        SendKey(PictureWidget, true, key);
        QCOMPARE(JoypadState(), OnlyPressed(button));
        for (int repeat = 0; repeat < 3; ++repeat) {
            SendKey(PictureWidget, false, key, true);
            QCOMPARE(JoypadState(), OnlyPressed(button));
            SendKey(PictureWidget, true, key, true);
            QCOMPARE(JoypadState(), OnlyPressed(button));
        }
        SendKey(PictureWidget, false, key);
        QCOMPARE(JoypadState(), OnlyPressed(-1));
    }

    // Keys reach the table whichever widget of the window gets them; Tab on
    // the window itself is the fast key too, not a move of the focus.
    void keysOfTheWholeWindowCount() {
        SendKey(AppWindow, true, Qt::Key_X);
        QCOMPARE(JoypadState(), OnlyPressed(KEY_A));
        SendKey(AppWindow, false, Qt::Key_X);
        QCOMPARE(JoypadState(), OnlyPressed(-1));
        SendKey(AppWindow, true, Qt::Key_Tab);
        QVERIFY(IsUnthrottled());
        SendKey(AppWindow, false, Qt::Key_Tab);
        QVERIFY(!IsUnthrottled());
    }

    // While the menu bar has the keyboard (after Alt), the keys it leaves
    // over are still the menu's, not the joypad's.
    void menuBarKeysAreNotTheJoypads() {
        AppWindow->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(AppWindow));
        QMenuBar* bar = AppWindow->menuBar();
        bar->setFocus();
        QVERIFY(bar->hasFocus());
        SendKey(bar, true, Qt::Key_X);
        SendKey(bar, true, Qt::Key_P);
        QCOMPARE(JoypadState(), OnlyPressed(-1));
        QCOMPARE(int(Machine.Paused.load()), 1);
        PictureWidget->setFocus();
    }

    // An open menu navigates with arrows; its keys are its own.
    void menuKeysAreNotTheJoypads() {
        QMenu* files = AppWindow->menuBar()->actions().first()->menu();
        files->popup(QPoint(60, 60));
        QTRY_VERIFY(files->isVisible());
        SendKey(files, true, Qt::Key_Left);
        SendKey(files, true, Qt::Key_X);
        QCOMPARE(JoypadState(), OnlyPressed(-1));
        files->hide();
    }

    void combinationsPressTogether() {
        SendKey(PictureWidget, true, Qt::Key_Right);
        SendKey(PictureWidget, true, Qt::Key_Z);
        std::vector<int> both(8, 1);
        both[KEY_RIGHT] = 0;
        both[KEY_B] = 0;
        QCOMPARE(JoypadState(), both);
        SendKey(PictureWidget, false, Qt::Key_Right);
        QCOMPARE(JoypadState(), OnlyPressed(KEY_B));
    }

    // P toggles on every key-down, auto-repeats included; its release does nothing.
    void pTogglesPauseOnEveryKeyDown() {
        QCOMPARE(int(Machine.Paused.load()), 1);  // paused since the window was created
        SendKey(PictureWidget, true, Qt::Key_P);
        QCOMPARE(int(Machine.Paused.load()), 0);
        SendKey(PictureWidget, false, Qt::Key_P, true);
        QCOMPARE(int(Machine.Paused.load()), 0);
        SendKey(PictureWidget, true, Qt::Key_P, true);
        QCOMPARE(int(Machine.Paused.load()), 1);
        SendKey(PictureWidget, true, Qt::Key_P, true);
        QCOMPARE(int(Machine.Paused.load()), 0);
        SendKey(PictureWidget, false, Qt::Key_P);
        QCOMPARE(int(Machine.Paused.load()), 0);
        QCOMPARE(JoypadState(), OnlyPressed(-1));
    }

    // Tab held runs unthrottled; its auto-repeated releases do not end that.
    void tabHeldRunsUnthrottled() {
        QVERIFY(!IsUnthrottled());
        SendKey(PictureWidget, true, Qt::Key_Tab);
        QVERIFY(IsUnthrottled());
        SendKey(PictureWidget, false, Qt::Key_Tab, true);
        QVERIFY(IsUnthrottled());
        SendKey(PictureWidget, false, Qt::Key_Tab);
        QVERIFY(!IsUnthrottled());
        QVERIFY(PictureWidget->hasFocus() || !QApplication::focusWidget());  // Tab moved no focus
        QCOMPARE(JoypadState(), OnlyPressed(-1));
        QCOMPARE(int(Machine.Paused.load()), 1);
    }

    void otherKeysDoNothing_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("5") << int(Qt::Key_5) << 0;
        QTest::newRow("Q") << int(Qt::Key_Q) << 0;
        QTest::newRow("Enter") << int(Qt::Key_Return) << 0;
        QTest::newRow("Space") << int(Qt::Key_Space) << 0;
        QTest::newRow("F1") << int(Qt::Key_F1) << 0;
    }

    void otherKeysDoNothing() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QSize size = PictureWidget->size();
        SendKey(PictureWidget, true, key, false, modifiers);
        SendKey(PictureWidget, false, key, false, modifiers);
        QTest::qWait(20);
        QCOMPARE(JoypadState(), OnlyPressed(-1));
        QCOMPARE(int(Machine.Paused.load()), 1);
        QCOMPARE(int(Machine.LoadPending.load()), 0);
        QVERIFY(AppWindow->isVisible());
        QCOMPARE(PictureWidget->size(), size);
        QCOMPARE(AppWindow->windowTitle(), QStringLiteral("Zolvo"));
    }
};

QTEST_MAIN(KeyboardTest)
#include "keyboard_test.moc"
