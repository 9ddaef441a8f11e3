// Game controllers, played with SDL's virtual joysticks: buttons, the stick
// and its dead zone, keyboard and controller together, unplugging and
// plugging in while running.
#include <QTest>

#include <SDL.h>

#include "app/app_window.h"
#include "app/gamepad.h"
#include "app_test_support.h"
#include "core/machine_state.h"

namespace {

// A virtual controller with every standard button and axis, in SDL's order.
struct VirtualPad {
    // Index is SDL's device index, or -1 when attaching failed; in that case Stick stays null.
    int Index = -1;
    SDL_Joystick* Stick = nullptr;
};

// Attaches a virtual joystick that SDL treats as a game controller and opens it so the test can
// set its inputs. It then polls so the program sees the new device without waiting for its timer.
VirtualPad PlugIn() {
    SDL_VirtualJoystickDesc desc;
    // The description is cleared so every field not set below starts at zero.
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Zolvo test pad";
    VirtualPad pad;
    pad.Index = SDL_JoystickAttachVirtualEx(&desc);
    if (pad.Index >= 0) pad.Stick = SDL_JoystickOpen(pad.Index);
    PollGamepads();
    return pad;
}

// The instance ID is read before closing, because the handle is gone after SDL_JoystickClose.
// Device indices can shift as devices come and go, so the virtual device is found again by that
// ID. Polling afterwards lets the program notice the removal at once.
void Unplug(VirtualPad& pad) {
    SDL_JoystickID id = SDL_JoystickInstanceID(pad.Stick);
    SDL_JoystickClose(pad.Stick);
    for (int index = 0; index < SDL_NumJoysticks(); ++index)
        if (SDL_JoystickGetDeviceInstanceID(index) == id) SDL_JoystickDetachVirtual(index);
    // The pad is left holding no handle.
    pad = VirtualPad{};
    PollGamepads();
}

// The descriptor has SDL_CONTROLLER_BUTTON_MAX buttons in SDL's order, so a controller button
// value is used directly as the joystick button number. Polling right after makes JoypadState show
// the change immediately.
void SetButton(const VirtualPad& pad, SDL_GameControllerButton button, bool down) {
    SDL_JoystickSetVirtualButton(pad.Stick, button, down ? 1 : 0);
    PollGamepads();
}

// Values are cast to Sint16, so they must lie within -32768..32767. On the Y axis, negative means
// up.
void SetStick(const VirtualPad& pad, int x, int y) {
    SDL_JoystickSetVirtualAxis(pad.Stick, SDL_CONTROLLER_AXIS_LEFTX, Sint16(x));
    SDL_JoystickSetVirtualAxis(pad.Stick, SDL_CONTROLLER_AXIS_LEFTY, Sint16(y));
    PollGamepads();
}

// Builds the expected state: 1 for released and 0 for pressed. For example, Pressed({KEY_UP,
// KEY_B}) zeroes just those two entries; a repeated button zeroes the same entry again.
std::vector<int> Pressed(std::initializer_list<int> buttons) {
    std::vector<int> state(8, 1);
    for (int button : buttons) state[button] = 0;
    return state;
}

}  // namespace

class GamepadTest : public QObject {
    Q_OBJECT

private slots:
    void init() { OpenTestWindow(); }
    void cleanup() { CloseTestWindow(); }

    void buttons_data() {
        QTest::addColumn<int>("pad");
        QTest::addColumn<int>("button");
        QTest::newRow("D-pad down") << int(SDL_CONTROLLER_BUTTON_DPAD_DOWN) << KEY_DOWN;
        QTest::newRow("D-pad up") << int(SDL_CONTROLLER_BUTTON_DPAD_UP) << KEY_UP;
        QTest::newRow("D-pad left") << int(SDL_CONTROLLER_BUTTON_DPAD_LEFT) << KEY_LEFT;
        QTest::newRow("D-pad right") << int(SDL_CONTROLLER_BUTTON_DPAD_RIGHT) << KEY_RIGHT;
        QTest::newRow("south is A") << int(SDL_CONTROLLER_BUTTON_A) << KEY_A;
        QTest::newRow("east is B") << int(SDL_CONTROLLER_BUTTON_B) << KEY_B;
        QTest::newRow("Start") << int(SDL_CONTROLLER_BUTTON_START) << KEY_START;
        QTest::newRow("Back is Select") << int(SDL_CONTROLLER_BUTTON_BACK) << KEY_SELECT;
    }

    void buttons() {
        QFETCH(int, pad);
        QFETCH(int, button);
        VirtualPad virtualPad = PlugIn();
        // A null Stick means attaching or opening failed, and SDL_GetError gives the reason.
        QVERIFY2(virtualPad.Stick, SDL_GetError());
        QVERIFY(HasGamepad());
        SetButton(virtualPad, SDL_GameControllerButton(pad), true);
        QCOMPARE(JoypadState(), Pressed({button}));
        SetButton(virtualPad, SDL_GameControllerButton(pad), false);
        QCOMPARE(JoypadState(), Pressed({}));
        Unplug(virtualPad);
    }

    void otherButtonsDoNothing() {
        VirtualPad pad = PlugIn();
        // None of these buttons has a joypad meaning, so all eight entries must stay released
        // while they are held.
        for (auto other : {SDL_CONTROLLER_BUTTON_X, SDL_CONTROLLER_BUTTON_Y, SDL_CONTROLLER_BUTTON_GUIDE,
                           SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_BUTTON_RIGHTSTICK})
            SetButton(pad, other, true);
        QCOMPARE(JoypadState(), Pressed({}));
        Unplug(pad);
    }

    void stick_data() {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<std::vector<int>>("expected");
        QTest::newRow("centre") << 0 << 0 << Pressed({});
        // Both axes sit exactly at 8000, which is still inside the dead zone; one more, as in the
        // next row at -8001, holds a direction.
        QTest::newRow("inside the dead zone") << -8000 << 8000 << Pressed({});
        QTest::newRow("left") << -8001 << 0 << Pressed({KEY_LEFT});
        QTest::newRow("right, all the way") << 32767 << 0 << Pressed({KEY_RIGHT});
        // Both ends of the Sint16 range are covered, and -32768 on the Y axis means up.
        QTest::newRow("up, all the way") << 0 << -32768 << Pressed({KEY_UP});
        QTest::newRow("down") << 0 << 20000 << Pressed({KEY_DOWN});
        QTest::newRow("down and left") << -20000 << 20000 << Pressed({KEY_DOWN, KEY_LEFT});
        // Each axis is judged on its own: -8001 is barely past the dead zone, yet up is held
        // alongside right.
        QTest::newRow("up and right, up barely") << 30000 << -8001 << Pressed({KEY_UP, KEY_RIGHT});
    }

    // Past the dead zone a direction is held; back in it, released.
    void stick() {
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(std::vector<int>, expected);
        VirtualPad pad = PlugIn();
        SetStick(pad, x, y);
        QCOMPARE(JoypadState(), expected);
        // Back at the centre, every direction the stick held is released.
        SetStick(pad, 0, 0);
        QCOMPARE(JoypadState(), Pressed({}));
        Unplug(pad);
    }

    // The D-pad and the stick on one direction: it holds while either does.
    void dpadAndStickTogether() {
        VirtualPad pad = PlugIn();
        SetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
        SetStick(pad, -30000, 0);
        // The stick still holds left, so releasing the D-pad must not let go of it.
        SetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT, false);
        QCOMPARE(JoypadState(), Pressed({KEY_LEFT}));
        SetStick(pad, 0, 0);
        QCOMPARE(JoypadState(), Pressed({}));
        Unplug(pad);
    }

    // Keyboard and controller on the same button: either release alone
    // leaves it pressed, in both orders.
    void keyboardAndControllerTogether() {
        VirtualPad pad = PlugIn();
        // X on the keyboard is joypad button A, the same button as the controller's A.
        SendKey(PictureWidget, true, Qt::Key_X);
        SetButton(pad, SDL_CONTROLLER_BUTTON_A, true);
        SendKey(PictureWidget, false, Qt::Key_X);
        QCOMPARE(JoypadState(), Pressed({KEY_A}));
        SendKey(PictureWidget, true, Qt::Key_X);
        SetButton(pad, SDL_CONTROLLER_BUTTON_A, false);
        // The keyboard's X press is still down, so A stays pressed after the controller lets go.
        QCOMPARE(JoypadState(), Pressed({KEY_A}));
        SendKey(PictureWidget, false, Qt::Key_X);
        QCOMPARE(JoypadState(), Pressed({}));
        // Different buttons from each device at once.
        SendKey(PictureWidget, true, Qt::Key_Up);
        SetButton(pad, SDL_CONTROLLER_BUTTON_B, true);
        QCOMPARE(JoypadState(), Pressed({KEY_UP, KEY_B}));
        Unplug(pad);
        // Unplugging releases only what the controller held (B); the keyboard's Up stays pressed.
        QCOMPARE(JoypadState(), Pressed({KEY_UP}));
    }

    // Unplugged: all it held is let go, the keyboard's keys stay; the next
    // one plugged in drives the joypad.
    void unplugAndPlugIn() {
        VirtualPad first = PlugIn();
        SendKey(PictureWidget, true, Qt::Key_Z);
        SetButton(first, SDL_CONTROLLER_BUTTON_START, true);
        SetButton(first, SDL_CONTROLLER_BUTTON_B, true);
        // Stick fully down, since a positive Y value means down.
        SetStick(first, 0, 32767);
        QCOMPARE(JoypadState(), Pressed({KEY_START, KEY_B, KEY_DOWN}));
        Unplug(first);
        QVERIFY(!HasGamepad());
        // Start and Down came only from the controller and are let go. B stays pressed because the
        // keyboard's Z is still held.
        QCOMPARE(JoypadState(), Pressed({KEY_B}));
        // Z is released so the second controller starts from an all-released state.
        SendKey(PictureWidget, false, Qt::Key_Z);

        VirtualPad second = PlugIn();
        QVERIFY(HasGamepad());
        SetButton(second, SDL_CONTROLLER_BUTTON_BACK, true);
        QCOMPARE(JoypadState(), Pressed({KEY_SELECT}));
        Unplug(second);
        QCOMPARE(JoypadState(), Pressed({}));
    }

    // Two plugged in: the first drives; unplugged, the second takes over.
    void firstOfTwoDrives() {
        VirtualPad first = PlugIn();
        VirtualPad second = PlugIn();
        SetButton(second, SDL_CONTROLLER_BUTTON_A, true);
        // While the first controller is plugged in, the second one's A has no effect.
        QCOMPARE(JoypadState(), Pressed({}));
        SetButton(first, SDL_CONTROLLER_BUTTON_B, true);
        QCOMPARE(JoypadState(), Pressed({KEY_B}));
        Unplug(first);
        // When the second controller takes over, the A it was already holding shows at once.
        QCOMPARE(JoypadState(), Pressed({KEY_A}));
        Unplug(second);
    }

    // The timer polls by itself while the event loop runs.
    void pollsOnItsOwn() {
        VirtualPad pad = PlugIn();
        // The button is set without calling PollGamepads, so only the program's own timer can pick
        // it up; QTRY waits for that poll.
        SDL_JoystickSetVirtualButton(pad.Stick, SDL_CONTROLLER_BUTTON_START, 1);
        QTRY_COMPARE(JoypadState(), Pressed({KEY_START}));
        Unplug(pad);
    }
};

QTEST_MAIN(GamepadTest)
#include "gamepad_test.moc"
