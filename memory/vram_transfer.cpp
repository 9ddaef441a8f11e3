#include "memory/vram_transfer.h"

#include "core/console_clock.h"
#include "core/machine_state.h"
#include "core/state_stream.h"
#include "memory/address_space.h"

namespace {

constexpr int VRAM_BLOCK_BYTES = 16;

// In the console model a block of 16 bytes takes the processor's time: 8
// machine cycles at normal speed, 16 at double speed (32 dots either way).
void StallForBlocks(int blocks) {
    if (Machine.Model != MODEL_CONSOLE) return;
    StallConsoleProcessor(uint16_t(blocks * 8 * Machine.SpeedFactor));
}

// Through the bus, so the destination follows VBK and is not wrapped inside VRAM.
void CopyVramBytes(int count) {
    for (int i = 0; i < count; ++i) {
        WriteByte(uint16_t(Machine.HdmaDest), ReadByte(uint16_t(Machine.HdmaSource)));
        Machine.HdmaSource = (Machine.HdmaSource + 1) & 0xFFFF;
        Machine.HdmaDest = (Machine.HdmaDest + 1) & 0xFFFF;
    }
}

uint16_t VramTransferSource() {
    return uint16_t(Machine.MemoryImage[REG_HDMA1] << 8 | (Machine.MemoryImage[REG_HDMA2] & 0xF0));
}

uint16_t VramTransferDest() {
    return uint16_t(0x8000 | (Machine.MemoryImage[REG_HDMA3] & 0x1F) << 8 | (Machine.MemoryImage[REG_HDMA4] & 0xF0));
}

}  // namespace

void WriteHdma5(uint8_t& value) {
    if (!(value & 0x80)) {
        if (Machine.HdmaActive) {  // stop the HBlank transfer; its rest is not copied
            Machine.HdmaActive = 0;
            // The console's HDMA5 then reads bit 7 set, the blocks left - 1 below it.
            if (Machine.Model == MODEL_CONSOLE) value = uint8_t(0x80 | ((Machine.HdmaBlocksLeft - 1) & 0x7F));
            return;
        }
        Machine.HdmaSource = VramTransferSource();
        Machine.HdmaDest = VramTransferDest();
        CopyVramBytes((value & 0x7F) * VRAM_BLOCK_BYTES + VRAM_BLOCK_BYTES);
        StallForBlocks((value & 0x7F) + 1);
        value = 0xFF;
        return;
    }
    uint8_t blocks = value & 0x7F;
    if (Machine.MemoryImage[REG_LCDC] & 0x80) {  // no HBlank comes while the LCD is off
        Machine.HdmaActive = 1;
        Machine.HdmaBlocksLeft = blocks + 1;
        Machine.HdmaSource = VramTransferSource();
        Machine.HdmaDest = VramTransferDest();
    }
    value = blocks;
}

void VramTransferHBlankStep() {
    if (!Machine.HdmaActive) return;
    // The console's transfer makes no progress while the processor is halted.
    if (Machine.Model == MODEL_CONSOLE && Machine.HaltState == HALT_WAITING) return;
    CopyVramBytes(VRAM_BLOCK_BYTES);
    StallForBlocks(1);
    --Machine.HdmaBlocksLeft;
    Machine.MemoryImage[REG_HDMA5] = uint8_t(Machine.HdmaBlocksLeft - 1);
    if (Machine.HdmaBlocksLeft == 0) {
        Machine.HdmaActive = 0;
        Machine.MemoryImage[REG_HDMA5] = 0xFF;
    }
}

// The source and destination keep their last values: only a new transfer
// reads them, and it sets them first.
void ResetVramTransfer() {
    Machine.HdmaActive = 0;
    Machine.HdmaBlocksLeft = 0;
}

void WalkVramTransferState(StateStream& s) {
    Walk(s, Machine.HdmaActive);
    Walk(s, Machine.HdmaBlocksLeft);
    Walk(s, Machine.HdmaSource);
    Walk(s, Machine.HdmaDest);
}
