// The interrupt request, and the dispatch of the I/O registers whose writes
// do more than store a byte to the home of the device that owns them.
#include "memory/io_registers.h"

#include "core/divider.h"
#include "core/lcd_sequencer.h"
#include "core/machine_state.h"
#include "core/serial_shifter.h"
#include "core/timer.h"
#include "memory/joypad_register.h"
#include "memory/oam_dma.h"
#include "sound/sound_unit.h"
#include "video/palettes.h"

void RequestInterrupt(uint8_t mask) {
    if ((Machine.MemoryImage[REG_IE] & mask) || Machine.Model == MODEL_CONSOLE) Machine.MemoryImage[REG_IF] |= mask;
}

void WriteIoRegister(uint16_t address, uint8_t& value) {
    // The sound unit hears its writes; the bus stores them as they are.
    if (address >= 0xFF10 && address <= 0xFF3F) {
        SoundRegisterWrite(Machine.Sound, address, value);
        return;
    }
    switch (address) {
    case REG_P1: WriteJoypadRegister(value); break;
    case REG_SC: WriteSerialControl(value); break;
    case REG_DIV: WriteDivider(value); break;
    case REG_TAC: WriteTimerControl(value); break;
    case REG_LCDC: WriteLcdControl(value); break;
    case REG_STAT: WriteLcdStatus(); break;
    case REG_DMA: WriteOamDma(value); break;
    case REG_BGP:
    case REG_OBP0:
    case REG_OBP1:
        if (Machine.ColorMode != 1) ConvertMonoPalette(address, value);
        break;
    default: break;  // IF and the rest are plain stores
    }
}

uint8_t ReadPaletteDataRegister(uint16_t address) {
    if (address == REG_BCPD) return Machine.BgPaletteRam[Machine.MemoryImage[REG_BCPS] & 0x3F];
    return Machine.ObjPaletteRam[Machine.MemoryImage[REG_OCPS] & 0x3F];
}

bool WriteIoRegisterConsole(uint16_t address, uint8_t value) {
    uint8_t* io = Machine.MemoryImage;
    switch (address) {
    case REG_P1: WriteJoypadRegisterConsole(value); return true;
    case REG_SC: WriteSerialControlConsole(value); return true;
    case REG_DIV: WriteDividerConsole(); return true;
    case REG_TIMA: WriteTimaConsole(value); return true;
    case REG_TMA: WriteTmaConsole(value); return true;
    case REG_TAC: WriteTimerControlConsole(value); return true;
    case REG_DMA:
        WriteOamDmaConsole(value);
        io[REG_DMA] = value;
        return true;
    case REG_LY: return true;  // read-only
    case REG_STAT: io[REG_STAT] = uint8_t((io[REG_STAT] & 0x07) | (value & 0x78)); return true;
    case REG_LCDC: {
        bool wasOn = io[REG_LCDC] & 0x80;
        WriteLcdControl(value);
        io[REG_LCDC] = value;
        if (wasOn && !(value & 0x80)) EnterLcdOffConsole();
        return true;
    }
    case REG_KEY1:  // only the switch's arming bit is written; bit 7 is the speed
        if (Machine.ColorMode == 1) io[REG_KEY1] = uint8_t((io[REG_KEY1] & 0x80) | 0x7E | (value & 0x01));
        return true;
    default: return false;
    }
}

uint8_t ReadIoRegisterConsole(uint16_t address) {
    switch (address) {
    case REG_P1: return ReadJoypadRegisterLive();
    case REG_DIV: return ReadDividerConsole();
    case REG_IF: return uint8_t(Machine.MemoryImage[REG_IF] | 0xE0);
    default: return Machine.MemoryImage[address];
    }
}
