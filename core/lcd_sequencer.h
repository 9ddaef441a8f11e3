// The LCD sequencer with STAT and the VBlank countdown it starts: their
// clocked units, the LCDC and STAT writes, the reset and the state walks.
#pragma once

#include <cstdint>

#include "core/clocked_unit_event.h"
#include "core/machine_state.h"
#include "memory/io_registers.h"

struct StateStream;

// STAT's coincidence flag and its interrupt sources.
constexpr uint8_t STAT_COINCIDENCE = 0x04;
constexpr uint8_t STAT_HBLANK_SOURCE = 0x08;
constexpr uint8_t STAT_VBLANK_SOURCE = 0x10;
constexpr uint8_t STAT_OAM_SOURCE = 0x20;
constexpr uint8_t STAT_LYC_SOURCE = 0x40;

struct ModeStep {
    uint16_t Mode;  // 0 HBlank, 1 VBlank line, 2 OAM search, 3 pixel transfer, 9 end
    uint8_t Line;
    uint8_t Pad;
};

constexpr int MODE_TABLE_SIZE = 443;
extern const ModeStep ModeTable[MODE_TABLE_SIZE];

// The sequencer's part of a pass, when the LCD is off or its step is due:
// the LCD-off count, or the next step of the frame (LcdSequencer::Act).
void LcdSequencerPass();

// With the LCD off the sequencer counts passes, so every pass has work.
namespace LcdSequencer {
inline bool LcdOn() { return Machine.MemoryImage[REG_LCDC] & 0x80; }
inline void Add(uint32_t cycles) { Machine.ModeCycles = uint16_t(Machine.ModeCycles + cycles); }
inline int32_t CyclesToEvent() {
    int32_t cycles = int32_t(Machine.ModeDuration) - int32_t(Machine.ModeCycles);
    return LcdOn() ? cycles : 0;
}
inline void Act() {
    if (!LcdOn() || Machine.ModeCycles >= Machine.ModeDuration) LcdSequencerPass();
}
}  // namespace LcdSequencer

// The sequencer starts it at the first vertical-blank line; it rests at
// VBLANK_DELAY_IDLE.
namespace VBlankCountdown {
inline void Add(uint32_t cycles) {
    if (Machine.VBlankDelay != VBLANK_DELAY_IDLE) Machine.VBlankDelay -= int32_t(cycles);
}
inline int32_t CyclesToEvent() {
    return Machine.VBlankDelay == VBLANK_DELAY_IDLE ? NO_EVENT : Machine.VBlankDelay;
}
inline void Act() {
    if (Machine.VBlankDelay == VBLANK_DELAY_IDLE || Machine.VBlankDelay > 0) return;
    Machine.VBlankDelay = VBLANK_DELAY_IDLE;
    RequestInterrupt(INT_VBLANK);
}
}  // namespace VBlankCountdown

// --- The console model (core/console_lcd.cpp) -----------------------------
// Lines of 456 dots with mode 3 of the documented length, the STAT line's
// rising edges, LY's line-153 quirk, the LCD off and on as documented. Dots
// are its clock (4 a machine cycle, 2 at double speed). With the LCD off it
// counts 70224 dots a frame, which is not shown, and requests nothing.
namespace ConsoleLcd {
void Add(uint32_t dots);
int32_t DotsToEvent();
void Act();
}  // namespace ConsoleLcd

// The LCD switched off: LY 0, mode 0, the STAT line low, the off-count
// restarted. Switched on: line 0 starts at once, its first 80 dots in mode 0,
// and its frame is not shown.
void EnterLcdOffConsole();
void EnterLcdOnConsole();

// Writes of STAT and LYC: the STAT line follows at once (on the monochrome
// console a STAT write is 0xFF for a cycle first).
void WriteLcdStatusConsole(uint8_t value);
void WriteLycConsole(uint8_t value);

// Before a write that may change the picture: the line drawn up to the pixel
// of this moment, when mode 3 is under way.
void ConsoleLcdBeforeWrite();

// Whether the processor is shut out of VRAM (mode 3) or OAM (modes 2 and 3).
bool ConsoleVramBlocked();
bool ConsoleOamBlocked();

// The LCD as the start-up code hands it over; the console model's states.
void ResetConsoleLcd();
void WalkConsoleLcdState(StateStream& s);

// A program's write of LCDC. Switching the LCD on restarts the sequencer so
// that the same pass steps straight to mode 3 of line 0; any write that
// leaves it off restarts the off-count.
inline void WriteLcdControl(uint8_t value) {
    if (!(value & 0x80)) {
        Machine.LcdOffCounter = 1;
        return;
    }
    if (Machine.MemoryImage[REG_LCDC] & 0x80) return;
    Machine.PrevModeType = 5;
    Machine.ModeDuration = 1;
    Machine.ModeCycles = 2;
    Machine.ModeIndex = 0;
}

// A program's write of STAT: during HBlank or VBlank it raises the LCD status
// request regardless of IE.
inline void WriteLcdStatus() {
    if (Machine.ModeType == 0 || Machine.ModeType == 1) Machine.MemoryImage[REG_IF] |= INT_LCDSTAT;
}

// The sequencer as the start-up leaves it: its first step, at the first loop
// pass, enters mode 3 of line 0; no VBlank request is counting down.
void ResetLcdSequencer();

// The sequencer's place in the frame, for saved states.
void WalkLcdState(StateStream& s);
// The VBlank countdown, for saved states (it comes among the loop's counters).
void WalkVBlankCountdownState(StateStream& s);
