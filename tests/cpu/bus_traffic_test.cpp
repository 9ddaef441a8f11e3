// How instructions use the bus: operand fetch across the top of the address
// space, the order of stack and 16-bit writes (seen through the MBC1 bank
// controller, whose mode register changes what a later write means), and
// read-modify-write on (HL) (seen through the colour palette data register,
// whose every write steps the auto-incrementing index).
#include <gtest/gtest.h>

#include <cstring>

#include "core/machine_state.h"
#include "cpu/instruction_runner.h"
#include "memory/address_space.h"

namespace {

using namespace cpu_tests;

class BusTraffic : public ::testing::Test {
protected:
    void SetUp() override { StartCpuMachine(); }

    // A 64-bank MBC1 cartridge, optionally with code placed in bank 0.
    void StartMbc1(uint16_t codeAddress = 0, std::initializer_list<uint8_t> code = {}) {
        std::vector<uint8_t> image = CpuTestImage(CART_MBC1, ROM_64_BANKS);
        std::copy(code.begin(), code.end(), image.begin() + codeAddress);
        image[0x2000] = 0x05;
        image[0x2001] = 0x02;
        StartCpuMachine(image);
    }
};

// A 16-bit operand starting at 0xFFFF: low byte from IE, high byte from ROM
// address 0x0000, and PC ends at 0x0001.
TEST_F(BusTraffic, OperandFetchWrapsToZero) {
    std::vector<uint8_t> image = CpuTestImage();
    image[0x0000] = 0x12;
    StartCpuMachine(image);
    RegisterFile& r = Machine.Registers;

    WriteByte(0xFFFF, 0x34);
    RunCodeAt(0xFFFE, {0x01});  // LD BC,nn
    EXPECT_EQ(r.B, 0x12);
    EXPECT_EQ(r.C, 0x34);
    EXPECT_EQ(r.PC, 0x0001);

    RunCodeAt(0xFFFE, {0xC3});  // JP a
    EXPECT_EQ(r.PC, 0x1234);

    r.SP = 0xD000;
    RunCodeAt(0xFFFE, {0xCD});  // CALL a: returns to 0x0001
    EXPECT_EQ(r.PC, 0x1234);
    EXPECT_EQ(ReadByte(0xCFFF), 0x00);
    EXPECT_EQ(ReadByte(0xCFFE), 0x01);

    RunCodeAt(0xFFFF, {0x3E});  // LD A,n with n at 0x0000
    EXPECT_EQ(r.A, 0x12);
    EXPECT_EQ(r.PC, 0x0001);
}

// With SP = 0x6001 a push writes its first (high) byte to the MBC1 mode
// register and its second (low) byte to 0x5FFF, which in mode 1 selects the
// RAM bank. In the other order the low byte would land in mode 0 and change
// ROM bank bits 5-6 instead.
struct PushCase {
    const char* Name;
    uint16_t CodeAt;
    std::initializer_list<uint8_t> Code;
    int32_t ExpectRamBank;
};

TEST_F(BusTraffic, PushesWriteHighByteFirst) {
    const PushCase cases[] = {
        {"PUSH BC", 0x0150, {0xC5}, 2},        // B = 0x01, C = 0x02
        {"CALL", 0x0150, {0xCD, 0x00, 0x40}, 3},  // pushes 0x0153
        {"RST 08", 0x0150, {0xCF}, 1},         // pushes 0x0151
    };
    for (const PushCase& c : cases) {
        StartMbc1(c.CodeAt, c.Code);
        RegisterFile& r = Machine.Registers;
        r.B = 0x01, r.C = 0x02;
        r.SP = 0x6001;
        r.PC = c.CodeAt;
        StepInstruction();
        EXPECT_EQ(r.SP, 0x5FFF) << c.Name;
        EXPECT_EQ(Machine.Mbc1Mode, 1) << c.Name;
        EXPECT_EQ(Machine.RamBank, c.ExpectRamBank) << c.Name;
        EXPECT_EQ(Machine.RomBankRegister, 0) << c.Name;
        EXPECT_EQ(Machine.RomBankOffset, 0) << c.Name;
    }
}

// LD (a),SP writes the low byte at a first: at 0x5FFF in mode 0 it sets ROM
// bank bits 5-6, and only then does the high byte switch the mode.
TEST_F(BusTraffic, StoreSpWritesLowByteFirst) {
    StartMbc1();
    Machine.Registers.SP = 0x0103;
    RunCode({0x08, 0xFF, 0x5F});
    EXPECT_EQ(Machine.RomBankRegister, 0x60);
    EXPECT_EQ(Machine.RomBankOffset, (0x60 % 64 - 1) * 0x4000);
    EXPECT_EQ(Machine.Mbc1Mode, 1);
    EXPECT_EQ(Machine.RamBank, 0);
}

// A call or return that is not taken touches the stack not at all.
TEST_F(BusTraffic, UntakenCallWritesNothing) {
    StartMbc1();
    RegisterFile& r = Machine.Registers;
    r.SP = 0x6001;
    Machine.Flags = FLAG_Z;
    EXPECT_EQ(RunCode({0xC4, 0x00, 0x40}), 12);  // CALL NZ
    EXPECT_EQ(r.PC, CODE_ADDRESS + 3);
    EXPECT_EQ(r.SP, 0x6001);
    EXPECT_EQ(Machine.Mbc1Mode, 0);
    EXPECT_EQ(Machine.RamBank, 0);
}

// Writes into the ROM area reach the bank controller with the stored value.
TEST_F(BusTraffic, StoresIntoRomProgramTheBankController) {
    StartMbc1();
    RegisterFile& r = Machine.Registers;
    r.H = 0x21, r.L = 0x00, r.A = 0x07;
    RunCode({0x77});  // LD (HL),A
    EXPECT_EQ(Machine.RomBankOffset, 6 * 0x4000);

    // SET 7,(HL): reads 0x05 from ROM, writes 0x85; the controller keeps 5 bits.
    r.H = 0x20, r.L = 0x00;
    EXPECT_EQ(RunCode({0xCB, 0xFE}), 16);
    EXPECT_EQ(Machine.RomBankOffset, 4 * 0x4000);

    // RES 0,(HL) of 0x02 leaves the value as it was and still writes it.
    r.L = 0x01;
    RunCode({0xCB, 0x86});
    EXPECT_EQ(Machine.RomBankOffset, 1 * 0x4000);
}

// (HL) = BCPD on the colour machine with BCPS auto-incrementing from index 0:
// a read sees palette byte 0, every write stores at the current index and
// steps BCPS by one. So BCPS afterwards counts the writes, and palette byte 0
// holding the result shows that the write went where the read came from.
struct PaletteCase {
    const char* Name;
    std::initializer_list<uint8_t> Code;
    uint8_t Before;
    uint8_t After;  // palette byte 0 afterwards
    int Writes;
};

TEST_F(BusTraffic, HlReadModifyWriteReadsOnceAndWritesOnce) {
    const PaletteCase cases[] = {
        {"INC (HL)", {0x34}, 0x41, 0x42, 1},
        {"DEC (HL)", {0x35}, 0x41, 0x40, 1},
        {"RLC (HL)", {0xCB, 0x06}, 0x81, 0x03, 1},
        {"RR (HL), carry in", {0xCB, 0x1E}, 0x02, 0x81, 1},
        {"SRL (HL)", {0xCB, 0x3E}, 0x41, 0x20, 1},
        {"SWAP (HL) of 0", {0xCB, 0x36}, 0x00, 0x00, 1},
        {"RES 0,(HL) of a clear bit", {0xCB, 0x86}, 0x40, 0x40, 1},
        {"SET 6,(HL) of a set bit", {0xCB, 0xF6}, 0x40, 0x40, 1},
        {"SET 0,(HL)", {0xCB, 0xC6}, 0x40, 0x41, 1},
        {"BIT 0,(HL)", {0xCB, 0x46}, 0x40, 0x40, 0},
        {"LD (HL),n", {0x36, 0x5A}, 0x40, 0x5A, 1},
        {"LD (HL),A", {0x77}, 0x40, 0x3C, 1},
        {"LD A,(HL)", {0x7E}, 0x40, 0x40, 0},
        {"CP (HL)", {0xBE}, 0x40, 0x40, 0},
        {"ADD A,(HL)", {0x86}, 0x40, 0x40, 0},
    };
    for (const PaletteCase& c : cases) {
        SetUp();
        Machine.ColorMode = 1;
        Machine.MemoryImage[REG_BCPS] = 0x80;
        Machine.BgPaletteRam[0] = c.Before;
        Machine.BgPaletteRam[1] = 0xEE;
        Machine.Registers.H = 0xFF, Machine.Registers.L = 0x69;
        Machine.Registers.A = 0x3C;
        Machine.Flags = FLAG_C;
        RunCode(c.Code);
        EXPECT_EQ(Machine.BgPaletteRam[0], c.After) << c.Name;
        EXPECT_EQ(Machine.MemoryImage[REG_BCPS], 0x80 + c.Writes) << c.Name;
        EXPECT_EQ(Machine.BgPaletteRam[1], 0xEE) << c.Name;
    }
}

// The reads of (HL) above see palette byte 0 through the bus.
TEST_F(BusTraffic, HlReadsGoThroughTheBus) {
    Machine.ColorMode = 1;
    Machine.MemoryImage[REG_BCPS] = 0x80;
    Machine.BgPaletteRam[0] = 0x2B;
    Machine.Registers.H = 0xFF, Machine.Registers.L = 0x69;
    RunCode({0x7E});
    EXPECT_EQ(Machine.Registers.A, 0x2B);
    RunCode({0x86});
    EXPECT_EQ(Machine.Registers.A, 0x56);
}

TEST_F(BusTraffic, IncrementOfTheInterruptRequestRegister) {
    WriteByte(REG_IF, 0x01);
    Machine.Registers.H = 0xFF, Machine.Registers.L = 0x0F;
    EXPECT_EQ(RunCode({0x34}), 12);
    EXPECT_EQ(Machine.MemoryImage[REG_IF], 0x02);
}

}  // namespace
