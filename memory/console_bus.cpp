#include "memory/console_bus.h"

#include "memory/address_space.h"
#include "memory/io_registers.h"
#include "memory/oam_dma.h"

namespace {

inline bool IsRegister(uint16_t address) { return address >= 0xFF00 && address < 0xFF80; }

}  // namespace

uint8_t ConsoleReadSlow(uint16_t address) {
    if (DmaBlocks(address)) return address >= 0xFE00 ? 0xFF : Machine.DmaByte;
    if (IsRegister(address)) {
        CatchUpConsoleUnits();
        return ReadIoRegisterConsole(address);
    }
    return ReadByte(address);
}

void ConsoleWriteSlow(uint16_t address, uint8_t value) {
    if (DmaBlocks(address)) return;
    CatchUpConsoleUnits();
    if (!(IsRegister(address) && WriteIoRegisterConsole(address, value))) WriteByte(address, value);
    RescheduleConsoleUnits();
}
