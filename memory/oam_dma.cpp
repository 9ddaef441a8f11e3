#include "memory/oam_dma.h"

#include "core/machine_state.h"
#include "memory/address_space.h"

namespace {

constexpr uint16_t OAM_START = 0xFE00;
constexpr int OAM_TRANSFER_BYTES = 160;

}  // namespace

// The source is read through the bus; the bytes go straight into OAM.
void WriteOamDma(uint8_t page) {
    uint16_t source = uint16_t(page << 8);
    for (int i = 0; i < OAM_TRANSFER_BYTES; ++i)
        Machine.MemoryImage[OAM_START + i] = ReadByte(uint16_t(source + i));
}
