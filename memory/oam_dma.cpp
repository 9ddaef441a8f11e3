#include "memory/oam_dma.h"

#include "core/machine_state.h"
#include "core/state_stream.h"
#include "memory/address_space.h"

namespace {

constexpr uint16_t OAM_START = 0xFE00;

// The buses the copy and the processor may both want: the video memory's,
// OAM itself, and the external bus, which on the colour machine is split in
// the cartridge's (ROM and its RAM) and the work RAM's. High RAM and the
// registers are on none of them.
enum Bus : uint8_t { BUS_NONE, BUS_VIDEO, BUS_OAM, BUS_CARTRIDGE, BUS_WORK_RAM };

Bus BusOf(uint16_t address) {
    if (address >= 0xFF00) return BUS_NONE;
    if (address >= 0xFE00) return BUS_OAM;
    if (address >= 0x8000 && address < 0xA000) return BUS_VIDEO;
    if (address >= 0xC000 && Machine.ColorMode == 1) return BUS_WORK_RAM;
    return BUS_CARTRIDGE;
}

// Pages 0xE0-0xFF reach the work RAM below them on the external bus.
uint16_t SourceAddress(uint16_t address) { return address >= 0xE000 ? uint16_t(address - 0x2000) : address; }

}  // namespace

// The source is read through the bus; the bytes go straight into OAM.
void WriteOamDma(uint8_t page) {
    uint16_t source = uint16_t(page << 8);
    for (int i = 0; i < OAM_TRANSFER_BYTES; ++i)
        Machine.MemoryImage[OAM_START + i] = ReadByte(uint16_t(source + i));
}

// The cycle that copies the last byte still holds OAM; the copy ends in the
// cycle after it, unless a restart begins there.
void StepOamDma() {
    if (Machine.DmaStartIn != 0 && --Machine.DmaStartIn == 0) {
        Machine.DmaCopying = 1;
        Machine.DmaIndex = 0;
        Machine.DmaSource = Machine.DmaNextSource;
    } else if (Machine.DmaCopying && Machine.DmaIndex == OAM_TRANSFER_BYTES) {
        Machine.DmaCopying = 0;
    }
    if (!Machine.DmaCopying) return;
    uint8_t byte = ReadByte(SourceAddress(uint16_t(Machine.DmaSource + Machine.DmaIndex)));
    Machine.MemoryImage[OAM_START + Machine.DmaIndex] = byte;
    Machine.DmaByte = byte;
    ++Machine.DmaIndex;
}

bool DmaBlocks(uint16_t address) {
    if (!Machine.DmaCopying) return false;
    Bus bus = BusOf(address);
    return bus == BUS_OAM || (bus != BUS_NONE && bus == BusOf(SourceAddress(Machine.DmaSource)));
}

void ResetOamDma() {
    Machine.DmaCopying = 0;
    Machine.DmaIndex = 0;
    Machine.DmaSource = 0;
    Machine.DmaStartIn = 0;
    Machine.DmaNextSource = 0;
    Machine.DmaByte = 0;
}

void WalkOamDmaState(StateStream& s) {
    if (Machine.Model != MODEL_CONSOLE) return;
    Walk(s, Machine.DmaCopying);
    Walk(s, Machine.DmaIndex);
    Walk(s, Machine.DmaSource);
    Walk(s, Machine.DmaStartIn);
    Walk(s, Machine.DmaNextSource);
    Walk(s, Machine.DmaByte);
}
