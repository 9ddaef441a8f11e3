// The power-on reset: the machine as the console's start-up code leaves it.
// No start-up code runs; the program starts at 0x0100 with these values.
#include "core/reset.h"

#include <cstring>

#include "core/divider.h"
#include "core/lcd_sequencer.h"
#include "core/machine_state.h"
#include "core/serial_shifter.h"
#include "core/timer.h"
#include "memory/address_space.h"
#include "memory/oam_dma.h"
#include "memory/real_time_clock.h"
#include "memory/vram_transfer.h"
#include "sound/sound_unit.h"

namespace {

struct IoWrite {
    uint16_t Address;
    uint8_t Value;
};

// The post-start register values, written through the bus so that each write's
// side effect applies. Writes 1-30 come before LY is stored directly, 31-33 after.
constexpr IoWrite IO_WRITES_BEFORE_LY[] = {
    {0xFF44, 0x94}, {0xFF01, 0x00}, {0xFF02, 0x7F}, {0xFF04, 0xAF}, {0xFF05, 0x00}, {0xFF06, 0x00},
    {0xFF07, 0x00}, {0xFF0F, 0xE1}, {0xFF10, 0x80}, {0xFF11, 0xBF}, {0xFF12, 0xF3}, {0xFF14, 0xBF},
    {0xFF16, 0x3F}, {0xFF17, 0x00}, {0xFF19, 0xBF}, {0xFF1A, 0x7F}, {0xFF1B, 0xFF}, {0xFF1C, 0x9F},
    {0xFF1E, 0xBF}, {0xFF20, 0xFF}, {0xFF21, 0x00}, {0xFF22, 0x00}, {0xFF23, 0xBF}, {0xFF24, 0x77},
    {0xFF25, 0xF3}, {0xFF26, 0xF1}, {0xFF40, 0x91}, {0xFF41, 0x81}, {0xFF42, 0x00}, {0xFF43, 0x00},
};
constexpr IoWrite IO_WRITES_AFTER_LY[] = {{0xFF45, 0x00}, {0xFF4A, 0x00}, {0xFF4B, 0x00}};

// Stored directly, without side effects, after the bus writes.
constexpr IoWrite IO_DIRECT_STORES[] = {
    {0xFF4C, 0xFE}, {0xFF4D, 0x7E}, {0xFF4E, 0xFF}, {0xFF4F, 0xFE}, {0xFF50, 0xFE}, {0xFF51, 0x00},
    {0xFF52, 0x00}, {0xFF53, 0x00}, {0xFF54, 0x00}, {0xFF55, 0xFF}, {0xFF56, 0x00}, {0xFF70, 0x00},
};

// The default object palettes, two bytes per colour, low byte first.
constexpr uint8_t DEFAULT_OBJECT_PALETTES[64] = {
    0x00, 0x00, 0x27, 0xAF, 0x81, 0x49, 0xE9, 0x3C,  // palette 0
    0xAC, 0x28, 0x53, 0xFE, 0x81, 0x51, 0x7D, 0x67,  // palette 1
    0x04, 0x04, 0xDF, 0xBF, 0x09, 0x01, 0xEF, 0xFF,  // palette 2
    0x0C, 0x03, 0xFC, 0x77, 0x08, 0x69, 0xFE, 0xDB,  // palette 3
    0x0C, 0x84, 0xE9, 0x7F, 0x0C, 0x61, 0x1F, 0xDF,  // palette 4
    0x00, 0x80, 0x7E, 0x7E, 0x04, 0x80, 0x58, 0x76,  // palette 5
    0x9B, 0x9C, 0xC3, 0xD6, 0x12, 0x4C, 0xCD, 0xEC,  // palette 6
    0x3B, 0x26, 0x7B, 0xFA, 0x88, 0x48, 0xFF, 0xF2,  // palette 7
};

template <size_t N>
void WriteAll(const IoWrite (&writes)[N]) {
    for (const IoWrite& w : writes) WriteByte(w.Address, w.Value);
}

void ResetRegisters() {
    RegisterFile& r = Machine.Registers;
    r.B = 0x00;
    r.C = 0x00;
    r.D = 0xFF;
    r.E = 0x56;
    r.H = 0x00;
    r.L = 0x0D;
    r.PC = 0x0100;
    r.SP = 0xFFFE;
    Machine.Flags = FLAG_Z;
}

void ClearMemories() {
    std::memset(Machine.MemoryImage, 0, sizeof Machine.MemoryImage);
    std::memset(Machine.VramBank1, 0, sizeof Machine.VramBank1);
    // Every external RAM bank the machine can address, not only the first 40000 bytes,
    // so that nothing of a previous cartridge survives into the next one.
    std::memset(Machine.CartRam, 0, sizeof Machine.CartRam);
    std::memset(Machine.WramBanks, 0, sizeof Machine.WramBanks);
}

void ResetInterruptControl() {
    WriteByte(REG_IE, 0x00);
    Machine.DiDelay = 0;
    Machine.EiDelay = 0;
    Machine.HaltState = 0;
    Machine.ImeEnabled = 0;
    Machine.SpeedPauseLeft = 0;
    Machine.JoypadLines = 0x0F;
}

void ResetBankControllers() {
    Machine.RomBankOffset = 0;
    Machine.RomBankRegister = 0;
    Machine.RamBank = 0;
    Machine.Mbc1Mode = 0;
}

// Each device's own counters, as the start-up leaves them. They come after
// the register writes, whose side effects they overwrite, and whose STAT
// write sees the mode the sequencer was in before the reset.
void ResetDevices() {
    ResetDivider();
    ResetTimer();
    ResetConsoleTimer();
    ResetOamDma();
    ResetSerialPort();
    ResetLcdSequencer();
    ResetVramTransfer();
    ResetCartridgeClock();
}

// Written with ColorMode 1, so every write takes the colour path; the monochrome
// registers are then plain stores and convert nothing.
void WriteDefaultPalettes() {
    Machine.ColorMode = 1;
    WriteByte(REG_BCPS, 0x80);
    for (int i = 0; i < 32; ++i) {
        WriteByte(REG_BCPD, 0xFF);
        WriteByte(REG_BCPD, 0x7F);
    }
    WriteByte(REG_OCPS, 0x80);
    for (uint8_t byte : DEFAULT_OBJECT_PALETTES) WriteByte(REG_OCPD, byte);
    WriteByte(REG_BGP, 0xFC);
    WriteByte(REG_OBP0, 0xFF);
    WriteByte(REG_OBP1, 0xFF);
}

// Header byte 0x143 picks the colour or the monochrome machine.
void ChooseMachineKind() {
    if (Machine.RomImage == nullptr) return;
    uint8_t colourFlag = Machine.RomImage[0x143];
    if (colourFlag == 0x80 || colourFlag == 0xC0) {
        Machine.Registers.A = 0x11;
        Machine.ColorMode = 1;
    } else {
        Machine.Registers.A = 0x01;
        Machine.ColorMode = 0;
    }
}

}  // namespace

void ResetMachine() {
    Machine.StopRequest = 0;
    Machine.SpeedFactor = 1;
    ResetRegisters();
    ClearMemories();

    WriteAll(IO_WRITES_BEFORE_LY);
    Machine.MemoryImage[REG_LY] = 0x00;
    WriteAll(IO_WRITES_AFTER_LY);
    for (const IoWrite& w : IO_DIRECT_STORES) Machine.MemoryImage[w.Address] = w.Value;

    ResetDevices();
    ResetInterruptControl();
    ResetBankControllers();
    WriteDefaultPalettes();
    ChooseMachineKind();
    ResetSound(Machine.Sound, Machine.ColorMode == 1);
    RemapMemory();  // the banks and the machine kind are new
}
