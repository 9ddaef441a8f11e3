// The joypad's buttons as pressed by every input device at once. Each button
// keeps which devices hold it, so a release on the keyboard does not let go
// of what a controller still holds, and the other way round. Window thread
// only; the result reaches the machine through the front door (SetJoypadKey).
#pragma once

#include <cstdint>

constexpr uint8_t SOURCE_KEYBOARD = 1;
constexpr uint8_t SOURCE_CONTROLLER = 2;

// Presses or releases `button` (JOYPAD_DOWN ... JOYPAD_B, door/joypad_keys.h) for one source; the
// machine sees the button held while any source holds it.
void SetJoypadSource(int button, uint8_t source, bool pressed);
// Lets go of everything `source` holds (an unplugged controller).
void ReleaseJoypadSource(uint8_t source);
// Nothing held by anything, and every button let go at the machine (program start).
void ResetJoypadSources();
