/*
 * Composes P1 from the joypad journal's keys for both models. The Zolvo model rewrites the written
 * byte once, at the write. The console model keeps the select bits and refreshes the lines at each
 * sighting, raising the joypad interrupt when a line falls. Every sighting, SelectedKeyHeld
 * included, goes through KeysForP1Write, so each one counts as a journal write.
 */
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
        // With only Down held, its line is 0 and the others 1: 0xC0|0x20|0<<3|1<<2|1<<1|1 gives
        // 0xE7.
        value = uint8_t(0xC0 | 0x20 | Line(KEY_DOWN) << 3 | Line(KEY_UP) << 2 | Line(KEY_LEFT) << 1 | Line(KEY_RIGHT));
        break;
    case 0x10:  // buttons
        value = uint8_t(0xC0 | 0x10 | Line(KEY_START) << 3 | Line(KEY_SELECT) << 2 | Line(KEY_B) << 1 | Line(KEY_A));
        break;
    default: value = uint8_t(value | 0xC0); break;  // both groups selected
    }
}

namespace {

// The lines P10-P13 (0 pressed) for the held keys and the groups P1 selects
// (bit 5 clear: the buttons; bit 4 clear: the directions); a line of both
// groups reads 0 if either key is held.
uint8_t LinesFor(KeySet held, uint8_t select) {
    auto Line = [held](int key) { return unsigned((held >> key) & 1); };
    unsigned pressed = 0;
    if (!(select & 0x20)) pressed |= Line(KEY_START) << 3 | Line(KEY_SELECT) << 2 | Line(KEY_B) << 1 | Line(KEY_A);
    if (!(select & 0x10)) pressed |= Line(KEY_DOWN) << 3 | Line(KEY_UP) << 2 | Line(KEY_LEFT) << 1 | Line(KEY_RIGHT);
    return uint8_t(~pressed & 0x0F);
}

}  // namespace

void SightJoypadLines() {
    uint8_t lines = LinesFor(KeysForP1Write(), Machine.MemoryImage[REG_P1]);
    // The lines that were 1 and are now 0. Lines of 0x0F, then 0x0E once A is pressed with the
    // buttons selected, give 0x01.
    uint8_t falling = Machine.JoypadLines & uint8_t(~lines) & 0x0F;
    Machine.JoypadLines = lines;
    Machine.MemoryImage[REG_P1] = uint8_t(0xC0 | (Machine.MemoryImage[REG_P1] & 0x30) | lines);
    if (falling == 0) return;
    Machine.MemoryImage[REG_IF] |= INT_JOYPAD;
    // A falling line also ends STOP and clears CounterHeld.
    if (Machine.HaltState == HALT_STOPPED) {
        Machine.HaltState = HALT_RUNNING;
        Machine.CounterHeld = 0;
    }
}

uint8_t ReadJoypadRegisterLive() {
    SightJoypadLines();
    return Machine.MemoryImage[REG_P1];
}

void WriteJoypadRegisterConsole(uint8_t value) {
    // The select bits are stored before the sighting because LinesFor reads them from P1; the old
    // lines stay until the sighting replaces them.
    Machine.MemoryImage[REG_P1] = uint8_t(0xC0 | (value & 0x30) | Machine.JoypadLines);
    SightJoypadLines();
}

bool SelectedKeyHeld() { return LinesFor(KeysForP1Write(), Machine.MemoryImage[REG_P1]) != 0x0F; }

void WalkJoypadState(StateStream& s) {
    for (const auto& key : Machine.JoypadKeys) {
        uint8_t line = key.load(std::memory_order_relaxed);
        Walk(s, line);  // loading: taken and dropped
    }
}

void WalkJoypadLinesState(StateStream& s) {
    if (Machine.Model != MODEL_CONSOLE) return;
    Walk(s, Machine.JoypadLines);
}
