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
#include "video/palettes.h"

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
    // The console model's own: the Zolvo model never changes them from here.
    Machine.RomBank0Offset = 0;
    Machine.CartRamEnabled = 0;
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

// ---------------------------------------------------------------------------
// The console model: the machine as the console's start-up code leaves it at
// 0x0100 (Pan Docs, "Power-Up Sequence"; docs/console-startup.md lists every
// value, its source, and the values that are our own choice).

// The console model's machine: header byte 0x143 with bit 7 set runs on the
// colour console in its colour mode; any other cartridge on the monochrome
// console. With no cartridge, the monochrome console.
bool ConsoleRunsInColour() { return Machine.RomImage != nullptr && (Machine.RomImage[0x143] & 0x80) != 0; }

// A, F and B-L. On the monochrome console H and C are set when the header
// checksum byte (0x14D) is not 0: the start-up code leaves the flags of its
// own check of that checksum.
void ResetConsoleRegisters(bool colour) {
    RegisterFile& r = Machine.Registers;
    if (colour) {
        r.A = 0x11;
        r.B = 0x00;
        r.C = 0x00;
        r.D = 0xFF;
        r.E = 0x56;
        r.H = 0x00;
        r.L = 0x0D;
        Machine.Flags = FLAG_Z;
    } else {
        r.A = 0x01;
        r.B = 0x00;
        r.C = 0x13;
        r.D = 0x00;
        r.E = 0xD8;
        r.H = 0x01;
        r.L = 0x4D;
        bool checksumSet = Machine.RomImage != nullptr && Machine.RomImage[0x14D] != 0;
        Machine.Flags = uint8_t(FLAG_Z | (checksumSet ? FLAG_H | FLAG_C : 0));
    }
    r.SP = 0xFFFE;
    r.PC = 0x0100;
}

struct ConsoleIoValue {
    uint16_t Address;
    uint8_t Monochrome;
    uint8_t Colour;
};

// The I/O bytes at 0x0100, stored without side effects: each is what a read
// gives, so the stored byte and the read agree from the start. The devices'
// own counters are reset after them. Where Pan Docs gives no value (marked
// "ours" here and in docs/console-startup.md) the choice is explained there.
constexpr ConsoleIoValue CONSOLE_IO_VALUES[] = {
    {0xFF00, 0xCF, 0xCF},  // P1: nothing selected, no key; colour "0xC7 or 0xCF": ours 0xCF
    {0xFF01, 0x00, 0x00}, {0xFF02, 0x7E, 0x7F},
    {0xFF04, 0xAB, 0xAB},  // DIV; colour unknown: ours, the monochrome value
    {0xFF05, 0x00, 0x00}, {0xFF06, 0x00, 0x00}, {0xFF07, 0xF8, 0xF8}, {0xFF0F, 0xE1, 0xE1},
    // Sound, as each register reads: write-only and unused bits read 1.
    {0xFF10, 0x80, 0x80}, {0xFF11, 0xBF, 0xBF}, {0xFF12, 0xF3, 0xF3}, {0xFF13, 0xFF, 0xFF},
    {0xFF14, 0xBF, 0xBF}, {0xFF15, 0xFF, 0xFF}, {0xFF16, 0x3F, 0x3F}, {0xFF17, 0x00, 0x00},
    {0xFF18, 0xFF, 0xFF}, {0xFF19, 0xBF, 0xBF}, {0xFF1A, 0x7F, 0x7F}, {0xFF1B, 0xFF, 0xFF},
    {0xFF1C, 0x9F, 0x9F}, {0xFF1D, 0xFF, 0xFF}, {0xFF1E, 0xBF, 0xBF}, {0xFF1F, 0xFF, 0xFF},
    {0xFF20, 0xFF, 0xFF}, {0xFF21, 0x00, 0x00}, {0xFF22, 0x00, 0x00}, {0xFF23, 0xBF, 0xBF},
    {0xFF24, 0x77, 0x77}, {0xFF25, 0xF3, 0xF3}, {0xFF26, 0xF1, 0xF1},
    {0xFF40, 0x91, 0x91},
    {0xFF41, 0x85, 0x85},  // STAT; colour unknown: ours, the monochrome value
    {0xFF42, 0x00, 0x00}, {0xFF43, 0x00, 0x00},
    {0xFF44, 0x00, 0x00},  // LY; colour unknown: ours, the monochrome value
    {0xFF45, 0x00, 0x00}, {0xFF46, 0xFF, 0x00},
    {0xFF47, 0xFC, 0xFC},
    {0xFF48, 0xFF, 0xFF}, {0xFF49, 0xFF, 0xFF},  // OBP0, OBP1 not set by the start-up: ours 0xFF
    {0xFF4A, 0x00, 0x00}, {0xFF4B, 0x00, 0x00},
    {0xFF50, 0xFF, 0xFF},  // the start-up ROM is unmapped: bit 0 set, the rest read 1
    // The colour registers: on the monochrome console there are none, and they read 0xFF.
    {0xFF4D, 0xFF, 0x7E}, {0xFF4F, 0xFF, 0xFE}, {0xFF51, 0xFF, 0xFF}, {0xFF52, 0xFF, 0xFF},
    {0xFF53, 0xFF, 0xFF}, {0xFF54, 0xFF, 0xFF}, {0xFF55, 0xFF, 0xFF}, {0xFF56, 0xFF, 0x3E},
    {0xFF68, 0xFF, 0x00}, {0xFF6A, 0xFF, 0x00},  // the palette indexes: ours 0
    {0xFF6C, 0xFF, 0x00},                        // OPRI 0, the colour console's own priority
    {0xFF70, 0xFF, 0xF8},
    {0xFF72, 0xFF, 0x00}, {0xFF73, 0xFF, 0x00}, {0xFF74, 0xFF, 0x00}, {0xFF75, 0xFF, 0x00},
};

void StoreConsoleIoValues(bool colour) {
    // The unused addresses of the I/O page read 0xFF; the table then stores
    // every register's own value.
    for (unsigned address = 0xFF00; address < 0xFF80; ++address) Machine.MemoryImage[address] = 0xFF;
    for (unsigned address = 0xFF30; address < 0xFF40; ++address) Machine.MemoryImage[address] = 0x00;  // wave RAM
    for (const ConsoleIoValue& v : CONSOLE_IO_VALUES)
        Machine.MemoryImage[v.Address] = colour ? v.Colour : v.Monochrome;
    Machine.MemoryImage[REG_IE] = 0x00;
}

// Writes one whole palette memory through the colour console's palette
// store, from index 0: `bytes(i)` gives byte i of 64.
template <typename Bytes>
void FillPaletteMemory(int set, uint16_t indexRegister, Bytes bytes) {
    for (int i = 0; i < 64; ++i) {
        Machine.MemoryImage[indexRegister] = uint8_t(i);
        WritePaletteData(set, bytes(i));
    }
    Machine.MemoryImage[indexRegister] = 0x00;
}

// The colour console in its colour mode: every background colour white, as
// the start-up leaves them; it leaves the object colours unset, and ours are
// 0x0000, black, so that objects a game never coloured still show. The
// monochrome console: the palette memories cleared, then BGP, OBP0 and OBP1
// turned into their greys (ConvertMonoPalette).
void ResetConsolePalettes(bool colour) {
    FillPaletteMemory(PALETTE_SET_BG, REG_BCPS, [colour](int i) { return uint8_t(!colour ? 0x00 : i & 1 ? 0x7F : 0xFF); });
    FillPaletteMemory(PALETTE_SET_OBJ, REG_OCPS, [](int) { return uint8_t(0x00); });
    if (colour) return;
    ConvertMonoPalette(REG_BGP, Machine.MemoryImage[REG_BGP]);
    ConvertMonoPalette(REG_OBP0, Machine.MemoryImage[REG_OBP0]);
    ConvertMonoPalette(REG_OBP1, Machine.MemoryImage[REG_OBP1]);
    // The fill above went through the index registers, which the monochrome console has not.
    Machine.MemoryImage[REG_BCPS] = 0xFF;
    Machine.MemoryImage[REG_OCPS] = 0xFF;
}

void ResetConsoleMachine() {
    bool colour = ConsoleRunsInColour();
    Machine.ColorMode = colour ? 1 : 0;
    ResetConsoleRegisters(colour);
    StoreConsoleIoValues(colour);
    ResetDevices();
    ResetConsoleLcd();
    ResetInterruptControl();
    ResetBankControllers();
    ResetConsolePalettes(colour);
    ResetSound(Machine.Sound, colour);
    RemapMemory();  // the banks and the machine kind are new
}

}  // namespace

void ResetMachine() {
    Machine.StopRequest = 0;
    Machine.SpeedFactor = 1;
    ResetRegisters();
    ClearMemories();
    // The reset is the one place that picks the model's start; the Zolvo
    // model's below is unchanged.
    if (Machine.Model == MODEL_CONSOLE) {
        ResetConsoleMachine();
        return;
    }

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
