// The LCD sequencer with STAT and the VBlank countdown it starts: their
// clocked units, the LCDC and STAT writes, the reset and the state walks.
#pragma once

#include <cstdint>

#include "core/clocked_unit_event.h"
#include "core/machine_state.h"
#include "memory/io_registers.h"

struct StateStream;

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

// --- The console model (until the LCD has timing of its own there) ---------
// The same sequencer, counting dots, with the background columns of mode 3
// drawn whenever the units are brought up to date (which they are before any
// write that could change them). With the LCD off it counts dots: 70224 make
// a frame, which is not shown, and no interrupt is requested.
namespace ConsoleLcd {
void Add(uint32_t dots);
int32_t DotsToEvent();
void Act();
}  // namespace ConsoleLcd

// The LCD switched off in the console model: LY 0, mode 0, the off-count
// restarted.
void EnterLcdOffConsole();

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
