#include "memory/console_bus.h"

#include "core/lcd_sequencer.h"

#include "memory/address_space.h"
#include "memory/io_registers.h"
#include "memory/oam_dma.h"

namespace {

inline bool IsRegister(uint16_t address) { return address >= 0xFF00 && address < 0xFF80; }

inline bool IsVram(uint16_t address) { return address >= 0x8000 && address < 0xA000; }
inline bool IsOam(uint16_t address) { return address >= 0xFE00 && address < 0xFF00; }
inline bool IsPaletteData(uint16_t address) { return address == REG_BCPD || address == REG_OCPD; }

// What the LCD keeps from the processor in its modes: VRAM and the colour
// palettes' data in mode 3, OAM (and the bytes after it) in modes 2 and 3.
inline bool LcdBlocks(uint16_t address) {
    if (IsVram(address)) return ConsoleVramBlocked();
    if (IsOam(address)) return ConsoleOamBlocked();
    return IsPaletteData(address) && Machine.ColorMode == 1 && ConsoleVramBlocked();
}

// A palette data write the LCD shuts out still steps the index, if it steps.
void SkipPaletteWrite(uint16_t address) {
    uint8_t& index = Machine.MemoryImage[address == REG_BCPD ? REG_BCPS : REG_OCPS];
    if (index & 0x80) index = uint8_t(0x80 | ((index + 1) & 0x3F));
}

// The registers whose writes reach the line being drawn: LCDC to WX.
inline bool ReachesThePicture(uint16_t address) { return address >= REG_LCDC && address <= REG_WX; }

// Writes the clocked units may have to see first: the registers, and the
// bank controller and the cartridge's RAM only where a cartridge clock is
// latched or selected there. Everything else (ROM bank switches, video memory,
// which the LCD shuts out while it draws, work RAM, OAM, high RAM) changes
// nothing they count.
inline bool MayConcernUnits(uint16_t address) {
    if (address >= 0xC000) return IsRegister(address);
    if (address >= 0xA000) return Machine.Rtc.Selected != 0;
    if (address >= 0x8000) return false;
    return Machine.Rtc.Present != 0;
}

}  // namespace

uint8_t ConsoleReadSlow(uint16_t address) {
    if (DmaBlocks(address)) return address >= 0xFE00 ? 0xFF : Machine.DmaByte;
    if (LcdBlocks(address)) return 0xFF;
    if (IsRegister(address)) {
        CatchUpConsoleUnits();
        return ReadIoRegisterConsole(address);
    }
    return ReadByte(address);
}

void ConsoleWriteSlow(uint16_t address, uint8_t value) {
    if (DmaBlocks(address)) return;
    if (LcdBlocks(address)) {
        if (IsPaletteData(address)) SkipPaletteWrite(address);
        return;
    }
    if (!MayConcernUnits(address)) {
        WriteByte(address, value);
        return;
    }
    CatchUpConsoleUnits();
    if (ReachesThePicture(address)) ConsoleLcdBeforeWrite();
    if (!(IsRegister(address) && WriteIoRegisterConsole(address, value))) WriteByte(address, value);
    RescheduleConsoleUnits();
}
