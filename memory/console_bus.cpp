#include "memory/console_bus.h"

#include "memory/address_space.h"
#include "memory/io_registers.h"
#include "memory/oam_dma.h"

namespace {

inline bool IsRegister(uint16_t address) { return address >= 0xFF00 && address < 0xFF80; }

// Writes the clocked units may have to see first: the registers, and below
// work RAM the bank controller (a clock latch), the cartridge's RAM (a clock
// register) and video memory (the columns of the line being drawn). Work RAM's
// banks, OAM and high RAM change nothing they count.
inline bool MayConcernUnits(uint16_t address) { return address < 0xC000 || IsRegister(address); }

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
    if (!MayConcernUnits(address)) {
        WriteByte(address, value);
        return;
    }
    CatchUpConsoleUnits();
    if (!(IsRegister(address) && WriteIoRegisterConsole(address, value))) WriteByte(address, value);
    RescheduleConsoleUnits();
}
