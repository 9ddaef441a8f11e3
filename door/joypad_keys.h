// The joypad's eight buttons as hosts name them to the door (SetJoypadKey),
// in the order of the machine's own key table, so that a number passes
// through unchanged.
#pragma once

constexpr int JOYPAD_DOWN = 0;
constexpr int JOYPAD_UP = 1;
constexpr int JOYPAD_LEFT = 2;
constexpr int JOYPAD_RIGHT = 3;
constexpr int JOYPAD_START = 4;
constexpr int JOYPAD_SELECT = 5;
constexpr int JOYPAD_A = 6;
constexpr int JOYPAD_B = 7;
constexpr int JOYPAD_BUTTONS = 8;
