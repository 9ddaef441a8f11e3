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
