// OAM DMA: a program's write of DMA (0xFF46) copies 160 bytes from the page
// it names into OAM.
//
// The Zolvo model: the copy completes within the writing instruction and
// costs the processor no time, so the engine keeps no state between passes.
//
// The console model: the machine cycle after the write sets the copy up, and
// each of the next 160 copies one byte. A write during a copy starts a new one
// after the same setup cycle, the old one copying until then. While bytes are
// copied the processor cannot reach OAM (reads give 0xFF, writes are lost),
// nor the bus the copy reads from: a read there sees the byte being copied.
// Pages 0xE0-0xFF read the work RAM below them, as the external bus does.
#pragma once

#include <cstdint>

#include "core/clocked_unit_event.h"
#include "core/machine_state.h"

struct StateStream;

// The write of `page` to DMA; the bus stores the value as written.
void WriteOamDma(uint8_t page);

// --- The console model ----------------------------------------------------
constexpr int OAM_TRANSFER_BYTES = 160;

// The write of `page` to DMA: the copy starts after the setup cycle.
inline void WriteOamDmaConsole(uint8_t page) {
    Machine.DmaNextSource = uint16_t(page << 8);
    Machine.DmaStartIn = 2;
}

// One machine cycle of the copy.
void StepOamDma();

namespace ConsoleDma {
inline bool Busy() { return Machine.DmaCopying | Machine.DmaStartIn; }
inline void Count(uint32_t cycles) {
    for (; cycles != 0 && Busy(); --cycles) StepOamDma();
}
inline int32_t CyclesToEvent() { return Busy() ? 1 : NO_EVENT; }
}  // namespace ConsoleDma

// Whether the processor's access to `address` clashes with the copy under way.
bool DmaBlocks(uint16_t address);

// No copy under way.
void ResetOamDma();

// The copy under way, for saved states (nothing in the Zolvo model).
void WalkOamDmaState(StateStream& s);
