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
    if (ConsoleIgnoresIoWrite(address)) return true;  // the monochrome console has no colour registers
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
    case REG_STAT: WriteLcdStatusConsole(value); return true;
    case REG_LYC: WriteLycConsole(value); return true;
    case REG_LCDC: {
        bool wasOn = io[REG_LCDC] & 0x80;
        io[REG_LCDC] = value;
        if (wasOn && !(value & 0x80)) EnterLcdOffConsole();
        if (!wasOn && (value & 0x80)) EnterLcdOnConsole();
        return true;
    }
    case REG_KEY1:  // only the switch's arming bit is written; bit 7 is the speed
        if (Machine.ColorMode == 1) io[REG_KEY1] = uint8_t((io[REG_KEY1] & 0x80) | 0x7E | (value & 0x01));
        return true;
    default: return false;
    }
}

namespace {

// The console model's reads of 0xFF00-0xFF7F: the stored byte ORed with a
// mask whose bits the register does not use (they read 1). A mask of 0xFF is
// a register that is not there for that machine: it reads 0xFF whatever was
// written. Sources: Pan Docs (the register pages, and "Power-Up Sequence" for
// the values whose unused bits show).
struct ConsoleReadMasks {
    uint8_t Monochrome[0x80];
    uint8_t Colour[0x80];
};

// The sound registers' unused and write-only bits, 0xFF10-0xFF2F (sound.md,
// "Registers": the read OR column).
constexpr uint8_t SOUND_READ_MASKS[0x20] = {
    0x80, 0x3F, 0x00, 0xFF, 0xBF,  // NR10-NR14
    0xFF, 0x3F, 0x00, 0xFF, 0xBF,  // unused, NR21-NR24
    0x7F, 0xFF, 0x9F, 0xFF, 0xBF,  // NR30-NR34
    0xFF, 0xFF, 0x00, 0x00, 0xBF,  // unused, NR41-NR44
    0x00, 0x00, 0x70,              // NR50, NR51, NR52
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,  // unused
};

constexpr ConsoleReadMasks BuildConsoleReadMasks() {
    ConsoleReadMasks m{};
    for (unsigned i = 0; i < 0x80; ++i) m.Monochrome[i] = m.Colour[i] = 0xFF;
    auto both = [&m](unsigned index, uint8_t mask) { m.Monochrome[index] = m.Colour[index] = mask; };
    both(0x00, 0xC0);  // P1 (read live, see below)
    both(0x01, 0x00);  // SB
    m.Monochrome[0x02] = 0x7E;  // SC: bits 7 and 0
    m.Colour[0x02] = 0x7C;      // SC: bit 1, the fast clock, too
    for (unsigned i = 0x04; i <= 0x06; ++i) both(i, 0x00);  // DIV, TIMA, TMA
    both(0x07, 0xF8);  // TAC
    both(0x0F, 0xE0);  // IF
    for (unsigned i = 0; i < 0x20; ++i) both(0x10 + i, SOUND_READ_MASKS[i]);
    for (unsigned i = 0x30; i < 0x40; ++i) both(i, 0x00);  // wave RAM
    for (unsigned i = 0x40; i <= 0x4B; ++i) both(i, 0x00);  // LCDC to WX, DMA and the palettes
    both(0x41, 0x80);  // STAT bit 7
    // The colour registers, on the colour console only.
    m.Colour[0x4D] = 0x7E;  // KEY1: bits 7 and 0
    m.Colour[0x4F] = 0xFE;  // VBK
    m.Colour[0x55] = 0x00;  // HDMA5 (HDMA1-4 are write-only)
    m.Colour[0x56] = 0x3E;  // RP: bits 7, 6 and 0; bit 1, the light sensed, reads 1: none
    m.Colour[0x68] = 0x40;  // BCPS
    m.Colour[0x69] = 0x00;  // BCPD
    m.Colour[0x6A] = 0x40;  // OCPS
    m.Colour[0x6B] = 0x00;  // OCPD
    m.Colour[0x6C] = 0xFE;  // OPRI
    m.Colour[0x70] = 0xF8;  // SVBK
    m.Colour[0x72] = 0x00;
    m.Colour[0x73] = 0x00;
    m.Colour[0x74] = 0x00;
    m.Colour[0x75] = 0x8F;
    m.Colour[0x76] = 0x00;  // PCM12, PCM34: the channels' levels (below)
    m.Colour[0x77] = 0x00;
    return m;
}

constexpr ConsoleReadMasks CONSOLE_READ_MASKS = BuildConsoleReadMasks();

// The colour registers a monochrome console has not: 0xFF4D to 0xFF77, the
// ones the colour console's mask table knows.
bool IsColourRegister(uint16_t address) {
    unsigned index = address - 0xFF00u;
    return index >= 0x4D && index < 0x80 && CONSOLE_READ_MASKS.Colour[index] != 0xFF;
}

// The sound unit keeps its own copy of its registers, as it heard them (a
// write while it is off is lost, as on the console), and its channels'
// state: it is run up to now first, so that NR52's status bits and the
// levels are those of this moment.
uint8_t ReadSoundRegisterConsole(uint16_t address) {
    SoundState& s = Machine.Sound;
    RunSound(s, SoundNow(s));
    if (address == 0xFF26) {
        uint8_t status = s.Powered ? 0x80 : 0x00;
        for (int c = 0; c < 4; ++c)
            if (s.Channels[c].Enabled) status |= uint8_t(1 << c);
        return uint8_t(status | 0x70);
    }
    return uint8_t(s.Registers[address - 0xFF10] | SOUND_READ_MASKS[address - 0xFF10]);
}

// PCM12 (0xFF76) and PCM34 (0xFF77): the digital levels of channels 1 and 2,
// or 3 and 4, low channel in the low nibble.
uint8_t ReadChannelLevels(uint16_t address) {
    SoundState& s = Machine.Sound;
    RunSound(s, SoundNow(s));
    int first = address == 0xFF76 ? 0 : 2;
    return uint8_t((s.Channels[first].Level & 0x0F) | (s.Channels[first + 1].Level & 0x0F) << 4);
}

}  // namespace

uint8_t ReadIoRegisterConsole(uint16_t address) {
    bool colour = Machine.ColorMode == 1;
    unsigned index = address - 0xFF00u;
    uint8_t mask = (colour ? CONSOLE_READ_MASKS.Colour : CONSOLE_READ_MASKS.Monochrome)[index];
    if (mask == 0xFF) return 0xFF;
    if (address == REG_P1) return ReadJoypadRegisterLive();
    if (address == REG_DIV) return ReadDividerConsole();
    if (address >= 0xFF10 && address < 0xFF30) return ReadSoundRegisterConsole(address);
    if (address >= 0xFF30 && address < 0xFF40) return Machine.Sound.Registers[address - 0xFF10];
    if (colour) {
        if (address == REG_BCPD || address == REG_OCPD) return ReadPaletteDataRegister(address);
        if (address == 0xFF76 || address == 0xFF77) return ReadChannelLevels(address);
    }
    return uint8_t(Machine.MemoryImage[address] | mask);
}

bool ConsoleIgnoresIoWrite(uint16_t address) {
    return Machine.ColorMode != 1 && address < 0xFF80 && IsColourRegister(address);
}
