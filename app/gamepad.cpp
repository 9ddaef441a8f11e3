#include "app/gamepad.h"

#include <QMainWindow>
#include <QPointer>
#include <QTimer>

#include <SDL.h>

#include <cstdio>

#include "app/app_window.h"
#include "app/joypad_input.h"
#include "app/settings.h"
#include "door/joypad_keys.h"

namespace {

// Often enough that a press is seen within a frame (16.7 ms).
constexpr int POLL_INTERVAL_MS = 8;

struct ButtonMapping {
    SDL_GameControllerButton Pad;
    int Button;  // JoypadKeys index
};

constexpr ButtonMapping BUTTONS[] = {
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, JOYPAD_DOWN}, {SDL_CONTROLLER_BUTTON_DPAD_UP, JOYPAD_UP},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, JOYPAD_LEFT}, {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, JOYPAD_RIGHT},
    {SDL_CONTROLLER_BUTTON_START, JOYPAD_START},    {SDL_CONTROLLER_BUTTON_BACK, JOYPAD_SELECT},
    {SDL_CONTROLLER_BUTTON_A, JOYPAD_A},            {SDL_CONTROLLER_BUTTON_B, JOYPAD_B},
};

bool Started = false;
SDL_GameController* Pad = nullptr;
SDL_JoystickID PadId = -1;
QPointer<QTimer> PollTimer;

void OpenPad(int deviceIndex) {
    Pad = SDL_GameControllerOpen(deviceIndex);
    PadId = Pad ? SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(Pad)) : -1;
}

void ClosePad() {
    if (Pad) SDL_GameControllerClose(Pad);
    Pad = nullptr;
    PadId = -1;
    ReleaseJoypadSource(SOURCE_CONTROLLER);
}

// After an unplug: the next controller still connected takes over.
void OpenFirstPad() {
    for (int index = 0; index < SDL_NumJoysticks() && !Pad; ++index)
        if (SDL_IsGameController(index)) OpenPad(index);
}

void HandleEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:
        if (!Pad) OpenPad(event.cdevice.which);  // `which` is a device index here
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        if (Pad && event.cdevice.which == PadId) {  // and an instance id here
            ClosePad();
            OpenFirstPad();
        }
        break;
    default:
        break;
    }
}

// The joypad as the controller holds it now: D-pad or stick for a direction.
void ReadPad() {
    if (!Pad) return;
    bool held[8] = {};
    for (const ButtonMapping& mapping : BUTTONS)
        held[mapping.Button] = SDL_GameControllerGetButton(Pad, mapping.Pad) != 0;
    int x = SDL_GameControllerGetAxis(Pad, SDL_CONTROLLER_AXIS_LEFTX);
    int y = SDL_GameControllerGetAxis(Pad, SDL_CONTROLLER_AXIS_LEFTY);  // down is positive
    int dead = Settings.DeadZone;
    held[JOYPAD_LEFT] |= x < -dead;
    held[JOYPAD_RIGHT] |= x > dead;
    held[JOYPAD_UP] |= y < -dead;
    held[JOYPAD_DOWN] |= y > dead;
    for (int button = 0; button < 8; ++button) SetJoypadSource(button, SOURCE_CONTROLLER, held[button]);
}

}  // namespace

void StartGamepads() {
    if (Started) return;
    // SDL must leave Ctrl+C to the program, and it has no window of its own
    // to be in the background of.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        std::fprintf(stderr, "Zolvo: no game controllers: %s\n", SDL_GetError());
        return;
    }
    Started = true;
    PollTimer = new QTimer(AppWindow);
    QObject::connect(PollTimer, &QTimer::timeout, PollTimer, PollGamepads);
    PollTimer->start(POLL_INTERVAL_MS);
}

void StopGamepads() {
    if (!Started) return;
    delete PollTimer;
    ClosePad();
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    Started = false;
}

void PollGamepads() {
    if (!Started) return;
    SDL_Event event;
    while (SDL_PollEvent(&event)) HandleEvent(event);
    ReadPad();
}

bool HasGamepad() { return Pad != nullptr; }
