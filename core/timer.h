// The timer, TIMA/TMA/TAC: its clocked unit, the TAC write that restarts it,
// its reset and its state walk.
//
// TIMA steps at most once per pass; the surplus cycles of a step are dropped.
// Every pass while the timer runs stores the count in TIMA, stepped or not,
// so a program's write of TIMA is lost then.
#pragma once

#include <cstdint>

#include "core/clocked_unit_event.h"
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
