// The divider, DIV: its clocked unit, the write that restarts it, its reset
// and its state walk.
//
// DIV counts down, one step per 256 cycles, and the cycles beyond 256 are
// dropped. A write stores 0 and restarts the count.
#pragma once

#include <cstdint>

#include "core/clocked_unit_event.h"
#include "core/machine_state.h"
#include "core/state_stream.h"

namespace Divider {
inline void Add(uint32_t cycles) { Machine.DivCycles += cycles; }
inline int32_t CyclesToEvent() { return 256 - int32_t(Machine.DivCycles); }
inline void Act() {
    if (Machine.DivCycles > 255) {
        --Machine.MemoryImage[REG_DIV];
        Machine.DivCycles = 0;
    }
}
}  // namespace Divider

// A program's write of DIV: whatever it writes, 0 is stored.
inline void WriteDivider(uint8_t& value) {
    Machine.DivCycles = 0;
    value = 0;
}

inline void ResetDivider() { Machine.DivCycles = 0; }

inline void WalkDividerState(StateStream& s) { Walk(s, Machine.DivCycles); }

// --- The console model ----------------------------------------------------
// DIV is the top byte of a 16-bit counter that counts every processor cycle
// (4 a machine cycle, at either speed); the timer and the serial port's clock
// watch its bits (core/timer.h, core/serial_shifter.h), which advance it
// (ConsoleTimer::Count). A write of DIV clears the whole counter.
inline uint8_t ReadDividerConsole() { return uint8_t(Machine.SystemCounter >> 8); }

// The counter's processor cycles in `cycles` machine cycles; none while STOP
// or the speed switch's pause holds it.
inline uint32_t CounterCyclesIn(uint32_t cycles) { return Machine.CounterHeld ? 0 : 4 * cycles; }

// Falling edges of bit `bit` as the counter goes from `from` up to `to`
// (`to` may pass 0xFFFF: the wrap is an edge of every bit).
inline uint32_t FallingEdges(uint32_t from, uint32_t to, unsigned bit) { return (to >> (bit + 1)) - (from >> (bit + 1)); }

// Machine cycles until the next falling edge of bit `bit`; the counter moves
// in steps of 4, so the edge comes at the end of the cycle returned.
inline int32_t CyclesToFallingEdge(unsigned bit) {
    uint32_t period = 2u << bit;
    uint32_t left = period - (Machine.SystemCounter & (period - 1));
    return int32_t((left + 3) / 4);
}
