// The colour machine's VRAM transfer (HDMA1-HDMA5): a general transfer copies
// at once when HDMA5 is written; an HBlank transfer moves one 16-byte block
// as each HBlank begins. Neither costs the processor time.
#pragma once

#include <cstdint>

struct StateStream;

// A program's write of HDMA5 (0xFF55); may replace the value the bus stores.
void WriteHdma5(uint8_t& value);

// One block of an HBlank-paced transfer, at the start of each HBlank (the
// LCD sequencer's HBlank step).
void VramTransferHBlankStep();

// No transfer under way.
void ResetVramTransfer();

// The transfer in progress, for saved states.
void WalkVramTransferState(StateStream& s);
