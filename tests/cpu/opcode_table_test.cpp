// The opcode table as a whole: building and freeing it, the flag byte
// conversion, and the cycle count of every one of the 512 entries.
#include <gtest/gtest.h>

#include <cstring>

#include "core/machine_state.h"
#include "cpu/instruction_runner.h"
#include "cpu/opcode.h"

namespace {

using namespace cpu_tests;

// Cycle counts of the plain opcodes, row = high digit, column = low digit.
// A conditional entry is written taken * 100 + not taken (1208 = 12 / 8).
constexpr int PLAIN_CYCLES[256] = {
    // x0   x1  x2  x3    x4  x5  x6  x7    x8  x9    xA  xB    xC  xD  xE  xF
    4,    12, 8,    8,  4,    4,  8,  4,  20,   8, 8,    8, 4,    4,  8, 4,   // 0x
    10,   12, 8,    8,  4,    4,  8,  4,  8,    8, 8,    8, 4,    4,  8, 4,   // 1x
    1208, 12, 8,    8,  4,    4,  8,  4,  1208, 8, 8,    8, 4,    4,  8, 4,   // 2x
    1208, 12, 8,    8,  12,   12, 12, 4,  1208, 8, 8,    8, 4,    4,  8, 4,   // 3x
    4,    4,  4,    4,  4,    4,  8,  4,  4,    4, 4,    4, 4,    4,  8, 4,   // 4x
    4,    4,  4,    4,  4,    4,  8,  4,  4,    4, 4,    4, 4,    4,  8, 4,   // 5x
    4,    4,  4,    4,  4,    4,  8,  4,  4,    4, 4,    4, 4,    4,  8, 4,   // 6x
    8,    8,  8,    8,  8,    8,  4,  8,  4,    4, 4,    4, 4,    4,  8, 4,   // 7x
    4,    4,  4,    4,  4,    4,  8,  4,  4,    4, 4,    4, 4,    4,  8, 4,   // 8x
    4,    4,  4,    4,  4,    4,  8,  4,  4,    4, 4,    4, 4,    4,  8, 4,   // 9x
    4,    4,  4,    4,  4,    4,  8,  4,  4,    4, 4,    4, 4,    4,  8, 4,   // Ax
    4,    4,  4,    4,  4,    4,  8,  4,  4,    4, 4,    4, 4,    4,  8, 4,   // Bx
    2008, 12, 1612, 12, 2412, 16, 8,  32, 2008, 8, 1612, 0, 2412, 12, 8, 32,  // Cx
    2008, 12, 1612, 0,  2412, 16, 8,  32, 2008, 8, 1612, 0, 2412, 0,  8, 32,  // Dx
    12,   12, 8,    0,  0,    16, 8,  32, 16,   4, 16,   0, 0,    0,  8, 32,  // Ex
    12,   12, 8,    4,  0,    16, 8,  32, 12,   8, 16,   4, 0,    0,  8, 32,  // Fx
};

// Runs table entry `index` from work RAM with harmless operands: jump
// targets in work RAM, the stack and HL in work RAM too.
uint8_t CyclesOf(int index, uint8_t flags) {
    StartCpuMachine();
    Machine.Registers.SP = 0xD000;
    Machine.Registers.H = 0xC8;
    Machine.Registers.L = 0x00;
    Machine.Flags = flags;
    // Dispatched directly, as the loop does after its fetch, so that the
    // prefix entry 0xCB is reached too.
    if (index < 256) {
        PutCode(CODE_ADDRESS, {uint8_t(index), 0x00, 0xC1, 0x00});
        Machine.Registers.PC = CODE_ADDRESS + 1;
    } else {
        PutCode(CODE_ADDRESS, {0xCB, uint8_t(index - 256), 0x00, 0xC1});
        Machine.Registers.PC = CODE_ADDRESS + 2;
    }
    return ExecuteOpcode(index);
}

TEST(OpcodeTable, EveryEntryReturnsItsCycleCount) {
    for (int op = 0; op < 256; ++op) {
        int count = PLAIN_CYCLES[op];
        if (count < 100) {
            EXPECT_EQ(CyclesOf(op, 0), count) << "opcode 0x" << std::hex << op;
            continue;
        }
        int condition = (op >> 3) & 3;
        EXPECT_EQ(CyclesOf(op, FlagsForCondition(condition, true)), count / 100) << "taken 0x" << std::hex << op;
        EXPECT_EQ(CyclesOf(op, FlagsForCondition(condition, false)), count % 100) << "not taken 0x" << std::hex << op;
    }
    for (int n = 0; n < 256; ++n) {
        int expected = (n & 7) == 6 ? 16 : 8;  // (HL) forms, BIT included
        EXPECT_EQ(CyclesOf(256 + n, 0), expected) << "CB 0x" << std::hex << n;
        EXPECT_EQ(CyclesOf(256 + n, FLAG_Z | FLAG_C), expected) << "CB 0x" << std::hex << n;
    }
}

TEST(OpcodeTable, BuildFillsEveryEntryWithItsOwnInstruction) {
    StartCpuMachine();
    for (int i = 0; i < 512; ++i) ASSERT_NE(Machine.OpcodeTable[i], nullptr) << i;
    // Entry 0x3E loads an immediate into A.
    Machine.Registers.A = 0;
    RunCode({0x3E, 0x5C});
    EXPECT_EQ(Machine.Registers.A, 0x5C);
    // Entry 256 + 0x7C is BIT 7,H.
    Machine.Registers.H = 0x80;
    Machine.Flags = FLAG_C;
    EXPECT_EQ(ExecuteOpcode(256 + 0x7C), 8);
    EXPECT_EQ(Machine.Flags, FLAG_H | FLAG_C);
    // The prefix entry itself does nothing.
    Machine.Registers.A = 0x12;
    uint16_t pc = Machine.Registers.PC;
    EXPECT_EQ(ExecuteOpcode(0xCB), 0);
    EXPECT_EQ(Machine.Registers.A, 0x12);
    EXPECT_EQ(Machine.Registers.PC, pc);
}

// Each index gets an object of its own, and a second build gives working
// entries too. An entry left empty (as after a failed allocation) is skipped
// by the free; the table of the rest of the run is put back afterwards.
TEST(OpcodeTable, FreeSkipsEmptyEntries) {
    StartCpuMachine();
    Opcode* kept[512];
    Opcode* keptConsole[512];
    std::memcpy(kept, Machine.OpcodeTable, sizeof kept);
    std::memcpy(keptConsole, Machine.ConsoleOpcodeTable, sizeof keptConsole);

    BuildOpcodeTable();
    for (int i = 0; i < 512; ++i) {
        ASSERT_NE(Machine.OpcodeTable[i], nullptr);
        ASSERT_NE(Machine.OpcodeTable[i], kept[i]);
        for (int j = 0; j < i; j += 37) ASSERT_NE(Machine.OpcodeTable[i], Machine.OpcodeTable[j]);
    }
    delete Machine.OpcodeTable[0x41];
    Machine.OpcodeTable[0x41] = nullptr;
    delete Machine.OpcodeTable[256 + 0xFF];
    Machine.OpcodeTable[256 + 0xFF] = nullptr;
    FreeOpcodeTable();

    std::memcpy(Machine.OpcodeTable, kept, sizeof kept);
    std::memcpy(Machine.ConsoleOpcodeTable, keptConsole, sizeof keptConsole);
    Machine.Registers.A = 0;
    RunCode({0x3E, 0x77});
    EXPECT_EQ(Machine.Registers.A, 0x77);
}

struct FlagsCase {
    uint8_t Flags;
    uint8_t F;
};

TEST(FlagByte, ToFMapsEachFlagAndDropsTheSpareBits) {
    const FlagsCase cases[] = {
        {0, 0x00},
        {FLAG_Z, 0x80},
        {FLAG_N, 0x40},
        {FLAG_H, 0x20},
        {FLAG_C, 0x10},
        {FLAG_Z | FLAG_C, 0x90},
        {FLAG_Z | FLAG_N | FLAG_H | FLAG_C, 0xF0},
        {0x80 | 0x20 | 0x08 | 0x02, 0x00},  // the bits without meaning
        {0xFF, 0xF0},
    };
    for (const FlagsCase& c : cases) EXPECT_EQ(FlagsToF(c.Flags), c.F) << int(c.Flags);
}

TEST(FlagByte, FromFMapsEachBitAndIgnoresTheLowNibble) {
    const FlagsCase cases[] = {
        {0, 0x00},
        {FLAG_Z, 0x80},
        {FLAG_N, 0x40},
        {FLAG_H, 0x20},
        {FLAG_C, 0x10},
        {FLAG_Z | FLAG_N | FLAG_H | FLAG_C, 0xFF},
        {0, 0x0F},
        {FLAG_Z | FLAG_C, 0x9A},
    };
    for (const FlagsCase& c : cases) EXPECT_EQ(FlagsFromF(c.F), c.Flags) << int(c.F);
}

TEST(FlagByte, RoundTripsKeepTheFourFlags) {
    for (int flags = 0; flags < 256; ++flags) {
        uint8_t meaningful = uint8_t(flags) & (FLAG_Z | FLAG_N | FLAG_H | FLAG_C);
        EXPECT_EQ(FlagsFromF(FlagsToF(uint8_t(flags))), meaningful);
        EXPECT_EQ(FlagsToF(FlagsFromF(uint8_t(flags))), uint8_t(flags) & 0xF0);
    }
}

}  // namespace
