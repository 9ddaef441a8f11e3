#include "memory/joypad_register.h"

#include "core/machine_state.h"
#include "core/state_stream.h"
#include "memory/joypad_journal.h"

void WriteJoypadRegister(uint8_t& value) {
    KeySet held = KeysForP1Write();
    auto Line = [held](int key) { return uint8_t(((held >> key) & 1) ^ 1); };  // 0 pressed, 1 released
    if (value == 0x03) {
        value = 0xFF;
        return;
    }
    switch (value & 0x30) {
    case 0x30: value = 0xFF; break;  // nothing selected
    case 0x20:                        // directions
        value = uint8_t(0xC0 | 0x20 | Line(KEY_DOWN) << 3 | Line(KEY_UP) << 2 | Line(KEY_LEFT) << 1 | Line(KEY_RIGHT));
        break;
    case 0x10:  // buttons
        value = uint8_t(0xC0 | 0x10 | Line(KEY_START) << 3 | Line(KEY_SELECT) << 2 | Line(KEY_B) << 1 | Line(KEY_A));
        break;
    default: value = uint8_t(value | 0xC0); break;  // both groups selected
    }
}

uint8_t ReadJoypadRegisterLive() { return Machine.MemoryImage[REG_P1]; }

void WalkJoypadState(StateStream& s) {
    for (const auto& key : Machine.JoypadKeys) {
        uint8_t line = key.load(std::memory_order_relaxed);
        Walk(s, line);  // loading: taken and dropped
    }
}
