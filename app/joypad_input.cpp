/*
 * HeldBy keeps a bitmask of sources for each button. Every change recomputes that button from its
 * mask and hands the result to SetJoypadKey, so the machine sees a press while any bit is set.
 */
#include "app/joypad_input.h"

#include "door/machine_door.h"

namespace {

uint8_t HeldBy[8] = {};  // per button, the sources holding it

void Publish(int button) {
    SetJoypadKey(button, HeldBy[button] != 0);
}

}  // namespace

void SetJoypadSource(int button, uint8_t source, bool pressed) {
    // An out-of-range button is dropped before it indexes HeldBy.
    if (button < 0 || button >= 8) return;
    if (pressed)
        HeldBy[button] |= source;
    else
        HeldBy[button] &= uint8_t(~source);
    Publish(button);
}

void ReleaseJoypadSource(uint8_t source) {
    for (int button = 0; button < 8; ++button)
        if (HeldBy[button] & source) SetJoypadSource(button, source, false);
}

void ResetJoypadSources() {
    for (int button = 0; button < 8; ++button) {
        HeldBy[button] = 0;
        Publish(button);
    }
}
