// The frame loop adds a pass's cycles to the loop's counters (divider, timer,
// sequencer, VBlank countdown, cartridge clock, sound) only when one of them
// is due to act; the passes before that only take their cycles off a budget
// (Machine.CycleBudget), which tells how many they were. Anything
// that reads or changes those counters in the middle of a pass (the writes of
// the I/O registers and of a cartridge clock) settles the sum first and makes
// the pass end with the loop's full bookkeeping; so do the instructions that
// leave work for every pass after them.
#pragma once

#include <cstdint>

#include "core/machine_state.h"
#include "memory/real_time_clock.h"

// Adds `cycles` to every counter that passes of that many cycles advance,
// for passes that reach none of the counters' events: then the adds are all
// that they do to them.
inline void AddCyclesToCounters(uint32_t cycles) {
    Machine.ModeCycles = uint16_t(Machine.ModeCycles + cycles);
    Machine.DivCycles += cycles;
    if (Machine.VBlankDelay != VBLANK_DELAY_IDLE) Machine.VBlankDelay -= int32_t(cycles);
    if (Machine.Rtc.Present && !(Machine.Rtc.Running[RTC_DAY_HIGH] & RTC_HALT)) Machine.Rtc.SecondCycles += cycles;
    Machine.Sound.Clock += cycles;
    if (Machine.MemoryImage[REG_TAC] & 0x04) Machine.TimerCycles += cycles;
}

// Adds the deferred cycles to the counters; the budget is then counted from
// here.
inline void SettleDeferredCycles() {
    uint32_t cycles = uint32_t(Machine.EventDistance - Machine.CycleBudget);
    Machine.EventDistance = Machine.CycleBudget;
    if (cycles != 0) AddCyclesToCounters(cycles);
}

// Called in the middle of a pass by whatever reads or changes the counters
// (the writes of the I/O registers or of a clock register) or leaves work for
// the passes to come (HALT, STOP, DI, EI, RETI): the counters are brought up
// to date, and the pass ends with the full bookkeeping (its instruction's
// cycles use up the empty budget).
inline void SettleLoopCounters() {
    SettleDeferredCycles();
    Machine.EventDistance = 0;
    Machine.CycleBudget = 0;
}
