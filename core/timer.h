// The timer, TIMA/TMA/TAC: its clocked unit, the TAC write that restarts it,
// its reset and its state walk.
//
// TIMA steps at most once per pass; the surplus cycles of a step are dropped.
// Every pass while the timer runs stores the count in TIMA, stepped or not,
// so a program's write of TIMA is lost then.
#pragma once

#include <cstdint>

#include "core/clocked_unit_event.h"
#include "core/divider.h"
#include "core/machine_state.h"
#include "core/state_stream.h"
#include "memory/io_registers.h"

namespace Timer {
constexpr uint32_t PERIODS[4] = {1024, 16, 64, 256};  // cycles per step by TAC bits 0-1
inline bool Running() { return Machine.MemoryImage[REG_TAC] & 0x04; }
inline void Add(uint32_t cycles) {
    if (Running()) Machine.TimerCycles += cycles;
}
inline int32_t CyclesToEvent() {
    if (!Running()) return NO_EVENT;
    if (Machine.TimaCounter > 255) return 0;
    return int32_t(PERIODS[Machine.MemoryImage[REG_TAC] & 3] - Machine.TimerCycles);
}
inline void Act() {
    uint8_t tac = Machine.MemoryImage[REG_TAC];
    if (!(tac & 0x04)) return;
    if (Machine.TimerCycles >= PERIODS[tac & 3]) {
        Machine.TimerCycles = 0;
        ++Machine.TimaCounter;
    }
    Machine.MemoryImage[REG_TIMA] = uint8_t(Machine.TimaCounter);
    if (Machine.TimaCounter > 255) {
        uint8_t tma = Machine.MemoryImage[REG_TMA];
        Machine.MemoryImage[REG_TIMA] = tma;
        Machine.TimaCounter = tma;
        RequestInterrupt(INT_TIMER);
    }
}
}  // namespace Timer

// A program's write of TAC: every write with bit 2 set restarts the count
// from TMA, even while the timer runs.
inline void WriteTimerControl(uint8_t value) {
    if (!(value & 0x04)) return;
    Machine.TimerCycles = 0;
    Machine.TimaCounter = Machine.MemoryImage[REG_TMA];
}

inline void ResetTimer() {
    Machine.TimerCycles = 0;
    Machine.TimaCounter = 0;
}

inline void WalkTimerState(StateStream& s) {
    Walk(s, Machine.TimerCycles);
    Walk(s, Machine.TimaCounter);
}

// --- The console model ----------------------------------------------------
// TIMA steps on each falling edge of the counter bit TAC selects, also the
// edges that DIV and TAC writes cause. An overflow leaves TIMA 00 for the
// rest of that machine cycle (A); in the next (B) TIMA takes TMA and the timer
// interrupt is requested. A TIMA write in A cancels the reload; in B it is
// lost, and a TMA write in B reaches TIMA too.
constexpr uint8_t TIMER_OVERFLOW_NONE = 0;
constexpr uint8_t TIMER_OVERFLOW_A = 1;  // the cycle just run overflowed
constexpr uint8_t TIMER_OVERFLOW_B = 2;  // the cycle just run reloaded

namespace ConsoleTimer {
constexpr unsigned WATCHED_BITS[4] = {9, 3, 5, 7};  // by TAC bits 0-1
inline uint8_t& Tac() { return Machine.MemoryImage[REG_TAC]; }
inline bool Enabled() { return Tac() & 0x04; }
inline unsigned WatchedBit() { return WATCHED_BITS[Tac() & 3]; }

inline void StepTima() {
    if (++Machine.MemoryImage[REG_TIMA] == 0) Machine.TimerOverflow = TIMER_OVERFLOW_A;
}

// The cycles from `from` to `to` of the counter, `cycles` machine cycles;
// never more than one cycle past an overflow (its reload is an event).
inline void Count(uint32_t from, uint32_t to, uint32_t cycles) {
    if (cycles == 0) return;
    if (Machine.TimerOverflow == TIMER_OVERFLOW_B) {
        Machine.TimerOverflow = TIMER_OVERFLOW_NONE;
    } else if (Machine.TimerOverflow == TIMER_OVERFLOW_A) {
        Machine.MemoryImage[REG_TIMA] = Machine.MemoryImage[REG_TMA];
        Machine.MemoryImage[REG_IF] |= INT_TIMER;
        Machine.TimerOverflow = TIMER_OVERFLOW_B;
    }
    if (!Enabled()) return;
    for (uint32_t edges = FallingEdges(from, to, WatchedBit()); edges != 0; --edges) StepTima();
}

inline int32_t CyclesToEvent() {
    if (Machine.TimerOverflow == TIMER_OVERFLOW_A) return 1;
    if (!Enabled() || Machine.CounterHeld) return NO_EVENT;
    return CyclesToFallingEdge(WatchedBit());
}
}  // namespace ConsoleTimer

// A write of DIV: the counter clears, which is a falling edge of the watched
// bit if it was 1.
inline void WriteDividerConsole() {
    uint16_t before = Machine.SystemCounter;
    Machine.SystemCounter = 0;
    if (ConsoleTimer::Enabled() && ((before >> ConsoleTimer::WatchedBit()) & 1)) ConsoleTimer::StepTima();
}

// A write of TAC. The monochrome console's edge detector sees the watched bit
// AND the enable, so a change of either that takes it from 1 to 0 steps TIMA;
// the colour console's sees the bit alone, gated by the enable, so only a
// change of selection does.
inline void WriteTimerControlConsole(uint8_t value) {
    uint8_t before = ConsoleTimer::Tac();
    unsigned oldBit = (Machine.SystemCounter >> ConsoleTimer::WATCHED_BITS[before & 3]) & 1;
    unsigned newBit = (Machine.SystemCounter >> ConsoleTimer::WATCHED_BITS[value & 3]) & 1;
    bool oldOn = before & 0x04, newOn = value & 0x04;
    ConsoleTimer::Tac() = value;
    bool edge = Machine.ColorMode == 1 ? newOn && oldBit && !newBit : (oldOn && oldBit) && !(newOn && newBit);
    if (edge) ConsoleTimer::StepTima();
}

inline void WriteTimaConsole(uint8_t value) {
    if (Machine.TimerOverflow == TIMER_OVERFLOW_B) return;
    Machine.TimerOverflow = TIMER_OVERFLOW_NONE;
    Machine.MemoryImage[REG_TIMA] = value;
}

inline void WriteTmaConsole(uint8_t value) {
    Machine.MemoryImage[REG_TMA] = value;
    if (Machine.TimerOverflow == TIMER_OVERFLOW_B) Machine.MemoryImage[REG_TIMA] = value;
}

// The console model's counter and timer state, for saved states (nothing in
// the Zolvo model, whose states stay as they were).
inline void WalkConsoleTimerState(StateStream& s) {
    if (Machine.Model != MODEL_CONSOLE) return;
    Walk(s, Machine.SystemCounter);
    Walk(s, Machine.TimerOverflow);
}

// The counter from the DIV the start-up leaves, its low byte 0.
inline void ResetConsoleTimer() {
    Machine.SystemCounter = uint16_t(Machine.MemoryImage[REG_DIV] << 8);
    Machine.TimerOverflow = TIMER_OVERFLOW_NONE;
    Machine.CounterHeld = 0;
}
