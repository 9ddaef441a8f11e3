// The machine's clocked units and the one list of them that the loop runs.
//
// Each unit says, in one place, what the loop needs of it:
//   Add(cycles)      counts the cycles of passes that reach none of its
//                    events: then counting is all those passes do to it;
//   CyclesToEvent()  the cycles after which it next acts: 0 when every pass
//                    has work for it, NO_EVENT when it never acts by cycles;
//   Act()            a pass's action, after the pass's cycles were added:
//                    acts if its event is due. With no event due, acting
//                    once leaves what acting in each of many passes would.
// A single pass steps every unit in the order of CLOCKED_UNITS: it adds the
// instruction's cycles, then lets the unit act. The frame loop only adds the
// cycles of the passes before the nearest event, and the halted batches do
// the same; both find that event from the same list. A new unit is one more
// entry in the list.
//
// The rule that lets passes be counted later: adding cycles never changes a
// byte a program can read. Only a unit's Act does, and acts run only in whole
// passes. So reads of the registers a unit drives (DIV, TIMA, LY, STAT, IF,
// SB, SC, the clock registers) need no settling; writes do, because a write
// can change a counter or what counts (memory/address_space.cpp).
#pragma once

#include <algorithm>
#include <cstdint>

#include "core/clocked_unit_event.h"
#include "core/divider.h"
#include "core/lcd_sequencer.h"
#include "core/machine_state.h"
#include "core/serial_shifter.h"
#include "core/timer.h"
#include "memory/real_time_clock.h"

// The sound unit only keeps time here; it catches up lazily, when a register
// is written or its output is taken, and nothing it does is readable.
namespace SoundClock {
inline void Add(uint32_t cycles) { Machine.Sound.Clock += cycles; }
inline int32_t CyclesToEvent() { return NO_EVENT; }
inline void Act() {}
}  // namespace SoundClock

// Each of the other units lives in its device's home, with the device's
// registers, reset and state walk: Divider (core/divider.h), VBlankCountdown
// and LcdSequencer (core/lcd_sequencer.h), CartridgeClock
// (memory/real_time_clock.h), Timer (core/timer.h), SerialShifter
// (core/serial_shifter.h).

// The units, in the order a pass steps them. The VBlank countdown comes
// before the sequencer, which starts it, so that it counts from the next
// pass; the divider before the sequencer and the timer after it, since a
// VRAM transfer in HBlank may read DIV or TIMA.
#define CLOCKED_UNITS(UNIT) \
    UNIT(Divider)           \
    UNIT(VBlankCountdown)   \
    UNIT(CartridgeClock)    \
    UNIT(SoundClock)        \
    UNIT(LcdSequencer)      \
    UNIT(Timer)             \
    UNIT(SerialShifter)

// Adds `cycles` to every unit.
[[gnu::always_inline]] inline void AddCyclesToUnits(uint32_t cycles) {
#define ZOLVO_ADD(unit) unit::Add(cycles);
    CLOCKED_UNITS(ZOLVO_ADD)
#undef ZOLVO_ADD
}

// A pass's step of every unit, in order: each counts the cycles, then acts.
[[gnu::always_inline]] inline void StepUnits(uint32_t cycles) {
#define ZOLVO_STEP(unit) \
    unit::Add(cycles);   \
    unit::Act();
    CLOCKED_UNITS(ZOLVO_STEP)
#undef ZOLVO_STEP
}

// Lets every unit act, in order.
[[gnu::always_inline]] inline void ActUnits() {
#define ZOLVO_ACT(unit) unit::Act();
    CLOCKED_UNITS(ZOLVO_ACT)
#undef ZOLVO_ACT
}

// The cycles at which the first unit acts; 0 when one has work in every
// pass or an event is already due.
inline int32_t CyclesToFirstUnitEvent() {
    int32_t cycles = NO_EVENT;
#define ZOLVO_NEAREST(unit) cycles = std::min(cycles, unit::CyclesToEvent());
    CLOCKED_UNITS(ZOLVO_NEAREST)
#undef ZOLVO_NEAREST
    return cycles <= 0 ? 0 : cycles;
}

// --- Cycles the units have yet to count ---------------------------------
// The frame loop takes the passes' cycles off a budget (Machine.CycleBudget)
// and adds them to the units only when one is due to act; the passes since
// the units were last brought up to date have run EventDistance - CycleBudget
// cycles that the units have not counted yet.

// Adds the cycles not yet counted to every unit; the budget is then counted
// from here and still ends at the same event.
[[gnu::always_inline]] inline void SettleUnits() {
    uint32_t cycles = uint32_t(Machine.EventDistance - Machine.CycleBudget);
    Machine.EventDistance = Machine.CycleBudget;
    if (cycles != 0) AddCyclesToUnits(cycles);
}

// For whatever changes a counter or what a unit counts, in the middle of a
// pass (the bus's writes of I/O and clock registers): the units are brought
// up to date first, and the pass ends with the whole bookkeeping, since their
// next event may have moved (its instruction's cycles use up the empty budget).
inline void SettleUnitsForChange() {
    SettleUnits();
    Machine.EventDistance = 0;
    Machine.CycleBudget = 0;
}
