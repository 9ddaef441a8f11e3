#include "memory/console_bus.h"

#include "memory/address_space.h"
#include "memory/io_registers.h"
#include "memory/oam_dma.h"

namespace {

inline bool IsRegister(uint16_t address) { return address >= 0xFF00 && address < 0xFF80; }

// Writes the clocked units may have to see first: the registers; video
// memory while the line's columns are being drawn; the bank controller and the
// cartridge's RAM only where a cartridge clock is latched or selected there.
// Everything else (ROM bank switches, work RAM, OAM, high RAM) changes nothing
// they count.
inline bool MayConcernUnits(uint16_t address) {
    if (address >= 0xC000) return IsRegister(address);
    if (address >= 0xA000) return Machine.Rtc.Selected != 0;
    if (address >= 0x8000) return Machine.TileColumn >= 0;
    return Machine.Rtc.Present != 0;
}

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
