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
