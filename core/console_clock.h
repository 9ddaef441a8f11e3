// The console model's clock. Every machine cycle the processor spends (an
// access or an internal cycle) passes through ConsoleCycle, so each clocked
// unit sees the cycle in which an instruction reads or writes it. The units
// are not stepped every cycle: they are brought up to date (SyncConsoleUnits)
// when the first of them has an event, and before any access that reads or
// changes what they drive (memory/console_bus.h). Adding cycles to a unit
// never crosses one of its events, so counting many cycles at once leaves what
// counting them one at a time would.
//
// The units, each in its device's home, and what they count:
//   ConsoleTimer   (core/timer.h)          the 16-bit counter, DIV and TIMA   processor cycles
//   ConsoleSerial  (core/serial_shifter.h) the shifter, clocked by the counter processor cycles
//   ConsoleDma     (memory/oam_dma.h)      OAM DMA, one byte a machine cycle  machine cycles
//   ConsoleLcd     (core/lcd_sequencer.h)  the LCD                            dots
//   SoundClock, CartridgeClock                                                dots
// A machine cycle is 4 processor cycles, and 4 dots at normal speed or 2 at
// double speed.
#pragma once

#include <cstdint>

#include "core/machine_state.h"

// Brings every unit up to date, lets each act, and finds the next event.
void SyncConsoleUnits();

// The cycles the units have not counted yet.
inline uint32_t ConsolePendingCycles() { return Machine.ConsoleTicks - Machine.ConsoleSyncedAt; }

// Brings the units up to date if any cycle is pending; for the accesses that
// read or change what they drive.
inline void CatchUpConsoleUnits() {
    if (Machine.ConsoleTicks != Machine.ConsoleSyncedAt) SyncConsoleUnits();
}

// One machine cycle of the processor.
[[gnu::always_inline]] inline void ConsoleCycle() {
    if (++Machine.ConsoleTicks == Machine.ConsoleEventAt) [[unlikely]]
        SyncConsoleUnits();
}

// `count` machine cycles in which the processor does nothing the units see
// (halted, stopped, locked): they stop at the next event, which is synced.
// Returns the cycles run, at most `count`.
uint32_t SkipConsoleCycles(uint32_t count);

// Finds the next event anew, after a write changed what a unit counts (the
// units are up to date then).
void RescheduleConsoleUnits();

// Dots per machine cycle at the current speed.
inline uint32_t ConsoleDotsPerCycle() { return 4u >> (Machine.SpeedFactor >> 1); }

// A VRAM transfer holds the processor for `cycles` machine cycles, after the
// instruction under way; a processor halted, stopped or locked is not held.
inline void StallConsoleProcessor(uint16_t cycles) {
    if (Machine.HaltState != HALT_RUNNING && Machine.HaltState != HALT_DMA_STALL) return;
    Machine.HaltState = HALT_DMA_STALL;
    Machine.StallLeft = uint16_t(Machine.StallLeft + cycles);
}
