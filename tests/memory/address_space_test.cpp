// The bus: bank controllers, echo area, the colour machine's banks and external RAM.
#include <gtest/gtest.h>

#include "core/machine_state.h"
#include "memory/address_space.h"
#include "memory/cartridge.h"
#include "support/test_support.h"

namespace {

// Loads an in-memory cartridge whose every ROM byte holds its bank number.
void Load(uint32_t banks, uint8_t typeCode, uint8_t romSizeCode, uint8_t ramSizeCode = 0, uint8_t colour = 0) {
    FreshMachine();
    auto image = MakeRomImage(banks, typeCode, romSizeCode, ramSizeCode, "BUS", colour);
    LoadCartridgeImage(image.data(), image.size());
}

uint8_t SelectedRomBank() { return ReadByte(0x4000); }

struct Write {
    uint16_t Address;
    uint8_t Value;
};

struct BankCase {
    const char* Name;
    uint32_t Banks;
    uint8_t TypeCode, RomSizeCode;
    std::vector<Write> Writes;
    uint8_t RomBank;  // bank seen at 0x4000-0x7FFF afterwards
    int32_t RamBank;
};

TEST(BankControllers, RomAndRamBankSelection) {
    const BankCase cases[] = {
        {"MBC1 after reset shows bank 1", 64, 0x01, 0x05, {}, 1, 0},
        {"MBC1 bank 0 selects 1", 64, 0x01, 0x05, {{0x2000, 0x00}}, 1, 0},
        {"MBC1 low bits masked to 5", 64, 0x01, 0x05, {{0x3FFF, 0xE5}}, 5, 0},
        {"MBC1 high bits in mode 0 select 0x20", 64, 0x01, 0x05, {{0x2000, 0x00}, {0x4000, 0x01}}, 0x20, 0},
        {"MBC1 0x20 modulo 32 banks is bank 1", 32, 0x01, 0x04, {{0x2000, 0x00}, {0x4000, 0x01}}, 1, 0},
        {"MBC1 0x21 modulo 32 banks is bank 1", 32, 0x01, 0x04, {{0x2000, 0x01}, {0x5FFF, 0x01}}, 1, 0},
        {"MBC1 mode 1 selects the RAM bank", 64, 0x03, 0x05, {{0x2000, 0x03}, {0x6000, 0x01}, {0x4000, 0x02}}, 3, 2},
        {"MBC1 mode switch keeps the high bits", 64, 0x01, 0x05,
         {{0x2000, 0x02}, {0x4000, 0x01}, {0x6000, 0x01}, {0x6000, 0x00}}, 0x22, 0},
        {"MBC1 writes to 0x0000 are not taken", 64, 0x01, 0x05, {{0x0000, 0x0A}}, 1, 0},
        {"72 banks: 75 wraps to 3", 72, 0x19, 0x52, {{0x2000, 75}}, 3, 0},
        {"72 banks: 72 selects 1", 72, 0x19, 0x52, {{0x2000, 72}}, 1, 0},
        {"MBC2 register needs address bit 8", 16, 0x05, 0x03, {{0x2100, 0x05}}, 5, 0},
        {"MBC2 without bit 8 changes nothing", 16, 0x05, 0x03, {{0x2000, 0x05}}, 1, 0},
        {"MBC2 masks to 4 bits", 16, 0x05, 0x03, {{0x3F00, 0xF7}}, 7, 0},
        {"MBC3 bank 0 selects 1", 128, 0x13, 0x06, {{0x2000, 0x00}}, 1, 0},
        {"MBC3 takes the whole byte", 128, 0x13, 0x06, {{0x2000, 0x85}}, 5, 0},  // 133 modulo 128
        {"MBC3 clock register picks RAM bank v & 3", 128, 0x13, 0x06, {{0x4000, 0x09}}, 1, 1},
        {"MBC5 96 banks: 0x105 is 261 modulo 96", 96, 0x19, 0x54, {{0x2000, 0x05}, {0x3000, 0x01}}, 69, 0},
        {"MBC5 bit 8 cleared again", 96, 0x19, 0x54, {{0x2000, 0x05}, {0x3000, 0x01}, {0x3000, 0x00}}, 5, 0},
        {"MBC5 bank 0 selects 1", 256, 0x19, 0x07, {{0x2000, 0x00}}, 1, 0},
        {"MBC5 RAM bank 15", 256, 0x1B, 0x07, {{0x4000, 0xFF}}, 1, 15},
        {"ROM only ignores bank writes", 2, 0x00, 0x00, {{0x2000, 0x05}}, 1, 0},
    };
    for (const BankCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Load(c.Banks, c.TypeCode, c.RomSizeCode);
        for (const Write& w : c.Writes) WriteByte(w.Address, w.Value);
        EXPECT_EQ(SelectedRomBank(), c.RomBank);
        EXPECT_EQ(Machine.RamBank, c.RamBank);
        EXPECT_EQ(ReadByte(0x0000 + 0x200), 0);  // bank 0 stays at 0x0000-0x3FFF
    }
}

TEST(BankControllers, UntakenRomWritesLandInMemoryImageUnread) {
    Load(2, 0x00, 0x00);
    WriteByte(0x2000, 0x05);
    EXPECT_EQ(Machine.MemoryImage[0x2000], 0x05);
    EXPECT_EQ(ReadByte(0x2000), 0x00);  // still the ROM byte
    EXPECT_EQ(ReadByte(0x4000), 1);     // ROM only reads RomImage at the same address
}

TEST(AddressSpace, NoCartridgeReadsZeroAndWritesNothing) {
    FreshMachine();
    Machine.MemoryImage[0xC000] = 0x12;
    Machine.MemoryImage[0xFF40] = 0x91;
    for (uint32_t a : {0x0000u, 0x4000u, 0x8000u, 0xA000u, 0xC000u, 0xFF40u, 0xFFFFu}) {
        EXPECT_EQ(ReadByte(uint16_t(a)), 0) << a;
        WriteByte(uint16_t(a), 0x55);
    }
    EXPECT_EQ(Machine.MemoryImage[0xC000], 0x12);
    EXPECT_EQ(Machine.MemoryImage[0xFF40], 0x91);
    EXPECT_EQ(Machine.MemoryImage[0xFFFF], 0x00);
}

TEST(AddressSpace, EchoAreaMirrorsWorkRam) {
    Load(2, 0x00, 0x00);
    WriteByte(0xE123, 0x5A);
    EXPECT_EQ(Machine.MemoryImage[0xC123], 0x5A);
    WriteByte(0xC200, 0xA5);
    EXPECT_EQ(ReadByte(0xE200), 0xA5);
    WriteByte(0xFDFF, 0x3C);  // last echoed address
    EXPECT_EQ(ReadByte(0xDDFF), 0x3C);
    WriteByte(0xFE00, 0x11);  // OAM is not echoed
    EXPECT_EQ(Machine.MemoryImage[0xFE00], 0x11);
    EXPECT_EQ(Machine.MemoryImage[0xDE00], 0x00);
}

TEST(AddressSpace, ColourWorkRamBanks) {
    Load(2, 0x00, 0x00, 0, 0x80);
    Machine.ColorMode = 1;
    const std::pair<uint8_t, int> svbk[] = {{0x00, 1}, {0x01, 1}, {0x0A, 2}, {0x07, 7}, {0xFB, 3}};
    for (auto [value, bank] : svbk) {
        Machine.MemoryImage[REG_SVBK] = value;
        WriteByte(0xD000, uint8_t(0x40 + bank));
        EXPECT_EQ(Machine.WramBanks[bank][0], 0x40 + bank) << "SVBK " << int(value);
    }
    Machine.MemoryImage[REG_SVBK] = 0x02;
    WriteByte(0xF123, 0x99);  // echo of 0xD123 in bank 2
    EXPECT_EQ(Machine.WramBanks[2][0x123], 0x99);
    EXPECT_EQ(ReadByte(0xD123), 0x99);
    WriteByte(0xD124, 0x98);
    EXPECT_EQ(ReadByte(0xF124), 0x98);
    EXPECT_EQ(Machine.MemoryImage[0xD123], 0x00);
    // 0xC000-0xCFFF is never banked.
    WriteByte(0xC010, 0x42);
    EXPECT_EQ(Machine.MemoryImage[0xC010], 0x42);
}

TEST(AddressSpace, ColourVramBank1) {
    Load(2, 0x00, 0x00, 0, 0x80);
    Machine.ColorMode = 1;
    Machine.MemoryImage[0x8000] = 0x11;
    Machine.MemoryImage[REG_VBK] = 0xFF;  // only bit 0 counts
    WriteByte(0x8000, 0x22);
    WriteByte(0x9FFF, 0x33);
    EXPECT_EQ(Machine.VramBank1[0x8000], 0x22);
    EXPECT_EQ(Machine.VramBank1[0x9FFF], 0x33);
    EXPECT_EQ(Machine.MemoryImage[0x8000], 0x11);
    EXPECT_EQ(ReadByte(0x8000), 0x22);
    Machine.MemoryImage[REG_VBK] = 0xFE;
    EXPECT_EQ(ReadByte(0x8000), 0x11);
}

TEST(AddressSpace, MonochromeMachineIgnoresBankRegisters) {
    Load(2, 0x00, 0x00);
    Machine.ColorMode = 0;
    Machine.MemoryImage[REG_VBK] = 1;
    Machine.MemoryImage[REG_SVBK] = 3;
    WriteByte(0x8000, 0x21);
    WriteByte(0xD000, 0x22);
    EXPECT_EQ(Machine.MemoryImage[0x8000], 0x21);
    EXPECT_EQ(Machine.MemoryImage[0xD000], 0x22);
    EXPECT_EQ(Machine.VramBank1[0x8000], 0x00);
    EXPECT_EQ(Machine.WramBanks[3][0], 0x00);
}

TEST(AddressSpace, ExternalRamBanks) {
    Load(256, 0x1B, 0x07, 0x04);  // MBC5, 16 RAM banks
    WriteByte(0x4000, 0x01);
    WriteByte(0xA000, 0x5E);
    EXPECT_EQ(Machine.CartRam[8192], 0x5E);
    EXPECT_EQ(Machine.MemoryImage[0xA000], 0x00);
    WriteByte(0x4000, 0x0F);  // bank 15: its own 8192 bytes at the end of the storage
    WriteByte(0xBFFF, 0x6F);
    EXPECT_EQ(Machine.CartRam[15 * 8192 + 0x1FFF], 0x6F);
    WriteByte(0x4000, 0x01);
    EXPECT_EQ(ReadByte(0xA000), 0x5E);
    EXPECT_EQ(ReadByte(0xBFFF), 0x00);
}

TEST(AddressSpace, NoExternalRamUsesMemoryImageWhateverTheBank) {
    Load(4, 0x19, 0x01, 0x00);
    WriteByte(0x4000, 0x03);
    WriteByte(0xA000, 0x44);
    EXPECT_EQ(Machine.MemoryImage[0xA000], 0x44);
    EXPECT_EQ(Machine.CartRam[3 * 8192], 0x00);
    EXPECT_EQ(ReadByte(0xA000), 0x44);
}

TEST(AddressSpace, PlainRegistersAndHighRamAreStored) {
    Load(2, 0x00, 0x00);
    for (uint16_t a : {uint16_t(0xFF4A), uint16_t(0xFF4B), uint16_t(0xFF70), uint16_t(0xFF80), uint16_t(0xFFFE),
                       uint16_t(0xFFFF), uint16_t(0xFEA0)}) {
        WriteByte(a, 0x5C);
        EXPECT_EQ(ReadByte(a), 0x5C) << a;
    }
}

}  // namespace

namespace {

// Loads an in-memory cartridge in `model`, every ROM byte holding its bank
// number's low byte; nothing is written before the test's writes.
void LoadInModel(uint8_t model, uint32_t banks, uint8_t typeCode, uint8_t romSizeCode, uint8_t ramSizeCode) {
    FreshMachine();
    Machine.Model = model;
    auto image = MakeRomImage(banks, typeCode, romSizeCode, ramSizeCode, "BUS");
    LoadCartridgeImage(image.data(), image.size());
}

// The bank an area shows, from the offsets the bus reads it through.
uint32_t BankAt4000() { return uint32_t(Machine.RomBankOffset + 0x4000) / 0x4000; }
uint32_t BankAt0000() { return uint32_t(Machine.RomBank0Offset) / 0x4000; }

struct ConsoleBankCase {
    const char* Name;
    uint32_t Banks;
    uint8_t TypeCode, RomSizeCode, RamSizeCode;
    std::vector<Write> Writes;
    uint32_t RomBank, RomBank0;  // banks at 0x4000-0x7FFF and 0x0000-0x3FFF afterwards
    int32_t RamBank;
};

}  // namespace

// The console model's controllers, by Pan Docs' MBC pages: bank numbers
// masked to the bits the cartridge's size needs; MBC1's 5-bit register
// counts 0 as 1 before the 2-bit register joins it, and mode 1 moves the
// 0x0000 area and the RAM bank with the 2-bit register; MBC2's register by
// address bit 8; MBC3's 7-bit bank; MBC5's 9-bit bank with bank 0.
TEST(BankControllers, ConsoleModelAsDocumented) {
    const ConsoleBankCase cases[] = {
        {"MBC1 after reset", 64, 0x01, 0x05, 0x00, {}, 1, 0, 0},
        {"MBC1 0 counts as 1", 64, 0x01, 0x05, 0x00, {{0x2000, 0x00}}, 1, 0, 0},
        {"MBC1 5 bits of the low register", 64, 0x01, 0x05, 0x00, {{0x3FFF, 0xE5}}, 5, 0, 0},
        {"MBC1 0x20 shows 0x21", 64, 0x01, 0x05, 0x00, {{0x2000, 0x00}, {0x4000, 0x01}}, 0x21, 0, 0},
        {"MBC1 8 banks: 0x08 masks to bank 0", 8, 0x01, 0x02, 0x00, {{0x2000, 0x08}}, 0, 0, 0},
        {"MBC1 mode 1 moves 0x0000 to 0x20", 64, 0x03, 0x05, 0x03, {{0x4000, 0x01}, {0x6000, 0x01}}, 0x21, 0x20, 1},
        {"MBC1 mode 1, 0x40 masks to bank 0", 64, 0x03, 0x05, 0x03, {{0x4000, 0x02}, {0x6000, 0x01}}, 1, 0, 2},
        {"MBC1 mode 1, one RAM bank", 64, 0x03, 0x05, 0x02, {{0x4000, 0x03}, {0x6000, 0x01}}, 0x21, 0x20, 0},
        {"MBC1 back to mode 0", 64, 0x03, 0x05, 0x03, {{0x4000, 0x01}, {0x6000, 0x01}, {0x6000, 0x00}}, 0x21, 0, 0},
        {"MBC2 register by bit 8", 16, 0x05, 0x03, 0x00, {{0x2100, 0x05}}, 5, 0, 0},
        {"MBC2 bit 8 clear is the RAM enable", 16, 0x05, 0x03, 0x00, {{0x2000, 0x05}}, 1, 0, 0},
        {"MBC2 bit 8 below 0x2000", 16, 0x05, 0x03, 0x00, {{0x0100, 0x03}}, 3, 0, 0},
        {"MBC2 4 bits, 0 counts as 1", 16, 0x05, 0x03, 0x00, {{0x3F00, 0xF0}}, 1, 0, 0},
        {"MBC3 7 bits", 128, 0x13, 0x06, 0x03, {{0x2000, 0x85}}, 5, 0, 0},
        {"MBC3 0 counts as 1", 128, 0x13, 0x06, 0x03, {{0x2000, 0x80}}, 1, 0, 0},
        {"MBC3 RAM bank", 128, 0x13, 0x06, 0x03, {{0x4000, 0x02}}, 1, 0, 2},
        {"MBC5 bank 0", 512, 0x19, 0x08, 0x00, {{0x2000, 0x00}}, 0, 0, 0},
        {"MBC5 bank 0x1FF of 512", 512, 0x19, 0x08, 0x00, {{0x2000, 0xFF}, {0x3000, 0x01}}, 0x1FF, 0, 0},
        {"MBC5 bit 8 from bit 0 only", 512, 0x19, 0x08, 0x00, {{0x2000, 0x05}, {0x3000, 0xFE}}, 5, 0, 0},
        {"MBC5 96 banks: 0x105 masks to 5", 96, 0x19, 0x54, 0x00, {{0x2000, 0x05}, {0x3000, 0x01}}, 5, 0, 0},
        {"MBC5 96 banks: 112 past the end wraps to 16", 96, 0x19, 0x54, 0x00, {{0x2000, 0x70}}, 16, 0, 0},
        {"MBC5 RAM bank 0x1F masks to 15", 256, 0x1B, 0x07, 0x04, {{0x4000, 0x1F}}, 1, 0, 15},
        {"MBC5 RAM bank 7 of 4", 256, 0x1B, 0x07, 0x03, {{0x4000, 0x07}}, 1, 0, 3},
        {"ROM only", 2, 0x00, 0x00, 0x00, {{0x2000, 0x05}}, 1, 0, 0},
    };
    for (const ConsoleBankCase& c : cases) {
        SCOPED_TRACE(c.Name);
        LoadInModel(MODEL_CONSOLE, c.Banks, c.TypeCode, c.RomSizeCode, c.RamSizeCode);
        for (const Write& w : c.Writes) WriteByte(w.Address, w.Value);
        EXPECT_EQ(BankAt4000(), c.RomBank);
        EXPECT_EQ(BankAt0000(), c.RomBank0);
        EXPECT_EQ(Machine.RamBank, c.RamBank);
        // Through the page tables too: every ROM byte holds its bank's low byte.
        EXPECT_EQ(ReadByte(0x4000), uint8_t(c.RomBank));
        EXPECT_EQ(ReadByte(0x0200), uint8_t(c.RomBank0));
        EXPECT_EQ(Machine.MemoryImage[0x2000], 0);  // no write reaches the image
    }
}

namespace {

struct ExternalRamCase {
    const char* Name;
    uint8_t Model;
    uint8_t TypeCode, RamSizeCode;
    std::vector<Write> Writes;
    uint16_t ReadAt;
    uint8_t Expected;
};

}  // namespace

// External RAM. In the console model it is disabled after a reset; 0x0A in
// the low nibble of a write to 0x0000-0x1FFF enables it, anything else
// disables it; disabled or absent RAM reads 0xFF and takes no writes. A
// cartridge without a controller has its RAM always on. MBC2
// has 512 half-bytes of its own, repeated through 0xBFFF, whose upper half
// reads 1s. The Zolvo model's RAM is always enabled, and its MBC2 keeps all
// eight bits in the memory image.
TEST(BankControllers, ExternalRamEnableInBothModels) {
    const ExternalRamCase cases[] = {
        {"console: disabled after reset", MODEL_CONSOLE, 0x03, 0x03, {}, 0xA000, 0xFF},
        {"console: enabled", MODEL_CONSOLE, 0x03, 0x03, {{0x0000, 0x0A}, {0xA000, 0x5A}}, 0xA000, 0x5A},
        {"console: the low nibble enables", MODEL_CONSOLE, 0x03, 0x03, {{0x1FFF, 0x1A}, {0xBFFF, 0x5A}}, 0xBFFF, 0x5A},
        {"console: disabled reads 0xFF", MODEL_CONSOLE, 0x03, 0x03, {{0x0000, 0x0A}, {0xA000, 0x5A}, {0x0000, 0x0B}},
         0xA000, 0xFF},
        {"console: disabled takes no write", MODEL_CONSOLE, 0x03, 0x03,
         {{0x0000, 0x0A}, {0xA000, 0x5A}, {0x0000, 0x00}, {0xA000, 0x11}, {0x0000, 0x0A}}, 0xA000, 0x5A},
        {"console: no RAM reads 0xFF", MODEL_CONSOLE, 0x01, 0x00, {{0x0000, 0x0A}, {0xA000, 0x5A}}, 0xA000, 0xFF},
        {"console: ROM and RAM, no controller: always on", MODEL_CONSOLE, 0x08, 0x02, {{0xA000, 0x5A}}, 0xA000, 0x5A},
        {"console: MBC5 RAM bank 15", MODEL_CONSOLE, 0x1B, 0x04,
         {{0x0000, 0x0A}, {0x4000, 0x0F}, {0xA000, 0x77}, {0x4000, 0x00}, {0xA000, 0x11}, {0x4000, 0x1F}}, 0xA000, 0x77},
        {"console: MBC2 upper half reads 1s", MODEL_CONSOLE, 0x06, 0x00, {{0x0000, 0x0A}, {0xA000, 0x5A}}, 0xA000, 0xFA},
        {"console: MBC2 repeats every 512", MODEL_CONSOLE, 0x06, 0x00, {{0x0000, 0x0A}, {0xA000, 0x5A}}, 0xBE00, 0xFA},
        {"console: MBC2 0xA3FF is 0xA1FF", MODEL_CONSOLE, 0x06, 0x00, {{0x0000, 0x0A}, {0xA3FF, 0x03}}, 0xA1FF, 0xF3},
        {"console: MBC2 disabled", MODEL_CONSOLE, 0x06, 0x00, {{0x0000, 0x0A}, {0xA000, 0x05}, {0x0000, 0x00}}, 0xA000,
         0xFF},
        {"console: MBC2 ROM register keeps RAM enabled", MODEL_CONSOLE, 0x06, 0x00,
         {{0x0000, 0x0A}, {0xA000, 0x05}, {0x0100, 0x00}}, 0xA000, 0xF5},
        {"Zolvo: always enabled", MODEL_ZOLVO, 0x03, 0x03, {{0xA000, 0x5A}, {0x0000, 0x00}}, 0xA000, 0x5A},
        {"Zolvo: MBC2 keeps eight bits", MODEL_ZOLVO, 0x06, 0x00, {{0xA000, 0x5A}}, 0xA000, 0x5A},
    };
    for (const ExternalRamCase& c : cases) {
        SCOPED_TRACE(c.Name);
        LoadInModel(c.Model, 16, c.TypeCode, 0x03, c.RamSizeCode);
        for (const Write& w : c.Writes) WriteByte(w.Address, w.Value);
        EXPECT_EQ(ReadByte(c.ReadAt), c.Expected);
    }
}
