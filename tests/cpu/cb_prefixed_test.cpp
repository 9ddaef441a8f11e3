// The CB-prefixed instructions: rotates, shifts, SWAP, BIT, RES and SET.
#include <gtest/gtest.h>

#include "core/machine_state.h"
#include "cpu/instruction_runner.h"
#include "memory/address_space.h"

namespace {

using namespace cpu_tests;

// Used as a flag input to show that an instruction clears N, H and C on its own and sets only what
// it computes.
constexpr uint8_t ALL_FLAGS = FLAG_Z | FLAG_N | FLAG_H | FLAG_C;
// SetUp points HL here, so operand code 6, (HL), reads and writes this byte. It stays clear of
// CODE_ADDRESS so the data never overwrites the instruction.
constexpr uint16_t DATA_ADDRESS = 0xC900;

class CbPrefixed : public ::testing::Test {
protected:
    // Tests call this again inside their loops, because writing H or L (codes 4 and 5) moves the
    // (HL) address.
    void SetUp() override {
        StartCpuMachine();
        Machine.Registers.H = DATA_ADDRESS >> 8;
        Machine.Registers.L = DATA_ADDRESS & 0xFF;
    }

    // Runs CB second on operand `code` holding v; returns the operand after.
    uint8_t RunOn(uint8_t second, int code, uint8_t v) {
        RegisterFile& r = Machine.Registers;
        // Indexed by the operand code in bits 0-2 of the second byte. Code 6 is the memory
        // operand, so it has no register pointer, and both code == 6 branches avoid dereferencing
        // it.
        uint8_t* regs[8] = {&r.B, &r.C, &r.D, &r.E, &r.H, &r.L, nullptr, &r.A};
        if (code == 6) WriteByte(DATA_ADDRESS, v);
        else *regs[code] = v;
        // For example, second 0x10 (RL) with code 2 gives CB 12, RL D. The cycle count is kept for
        // the caller to check.
        Cycles = RunCode({0xCB, uint8_t(second | code)});
        // PC two bytes on shows that both the prefix and the second byte were consumed.
        EXPECT_EQ(Machine.Registers.PC, CODE_ADDRESS + 2);
        return code == 6 ? ReadByte(DATA_ADDRESS) : *regs[code];
    }

    uint8_t Cycles = 0;
};

// Operation (second byte with operand bits 0), value and flags in, result and
// the whole flag byte out.
struct ShiftCase {
    uint8_t Op, V, FlagsIn, Expect, ExpectFlags;
};

// For example, RL on 0x80 with C set shifts out bit 7 into C and brings the old carry into bit 0,
// giving 0x01 with C set.
const ShiftCase SHIFT_CASES[] = {
    {0x00, 0x00, ALL_FLAGS, 0x00, FLAG_Z},  // RLC
    {0x00, 0x80, 0, 0x01, FLAG_C},
    {0x00, 0x41, FLAG_C | FLAG_Z, 0x82, 0},
    {0x08, 0x00, ALL_FLAGS, 0x00, FLAG_Z},  // RRC
    {0x08, 0x01, 0, 0x80, FLAG_C},
    {0x08, 0x82, FLAG_C, 0x41, 0},
    {0x10, 0x80, 0, 0x00, FLAG_Z | FLAG_C},  // RL
    {0x10, 0x80, FLAG_C, 0x01, FLAG_C},
    {0x10, 0x41, FLAG_N | FLAG_H, 0x82, 0},
    {0x18, 0x01, FLAG_C, 0x80, FLAG_C},      // RR
    {0x18, 0x01, 0, 0x00, FLAG_Z | FLAG_C},
    {0x18, 0x82, FLAG_C, 0xC1, 0},
    {0x20, 0x00, ALL_FLAGS, 0x00, FLAG_Z},   // SLA
    {0x20, 0x81, FLAG_C, 0x02, FLAG_C},
    {0x20, 0x80, 0, 0x00, FLAG_Z | FLAG_C},
    {0x28, 0x00, ALL_FLAGS, 0x00, FLAG_Z},   // SRA
    {0x28, 0x81, 0, 0xC0, FLAG_C},
    {0x28, 0x42, FLAG_C, 0x21, 0},
    {0x30, 0x00, ALL_FLAGS, 0x00, FLAG_Z},   // SWAP
    {0x30, 0xF0, FLAG_C, 0x0F, 0},
    {0x30, 0x5A, FLAG_N | FLAG_H, 0xA5, 0},
    {0x38, 0x00, ALL_FLAGS, 0x00, FLAG_Z},   // SRL
    {0x38, 0x81, 0, 0x40, FLAG_C},
    {0x38, 0x01, 0, 0x00, FLAG_Z | FLAG_C},
};

// Every case on every operand, (HL) included.
TEST_F(CbPrefixed, RotatesShiftsAndSwap) {
    for (const ShiftCase& c : SHIFT_CASES) {
        for (int code = 0; code < 8; ++code) {
            SetUp();
            Machine.Flags = c.FlagsIn;
            // H and L are operands too; for them HL's other half stays put.
            uint8_t result = RunOn(c.Op, code, c.V);
            EXPECT_EQ(result, c.Expect) << std::hex << "op " << int(c.Op) << " v " << int(c.V) << " code " << code;
            EXPECT_EQ(Machine.Flags, c.ExpectFlags) << std::hex << "op " << int(c.Op) << " v " << int(c.V);
            // A memory operand costs 16 cycles and a register 8.
            EXPECT_EQ(Cycles, code == 6 ? 16 : 8);
        }
    }
}

struct BitCase {
    int Bit;
    uint8_t V, FlagsIn, ExpectFlags;
};

TEST_F(CbPrefixed, BitTestsWithoutChangingTheOperand) {
    // In the fourth case, bit 0 of 0xFE is clear, so Z is set, H is set, N is cleared and C is
    // kept. No other input bit, including those of 0xAA, survives.
    const BitCase cases[] = {
        {7, 0x80, 0, FLAG_H},
        {7, 0x7F, 0, FLAG_Z | FLAG_H},
        {7, 0x80, FLAG_C | FLAG_N, FLAG_H | FLAG_C},
        {0, 0xFE, ALL_FLAGS | 0xAA, FLAG_Z | FLAG_H | FLAG_C},
        {3, 0x08, FLAG_Z, FLAG_H},
        {5, 0xDF, FLAG_N, FLAG_Z | FLAG_H},
    };
    for (const BitCase& c : cases) {
        for (int code = 0; code < 8; ++code) {
            SetUp();
            Machine.Flags = c.FlagsIn;
            // Bit 3 on A: 0x40 | 3 << 3 | 7 = 0x5F.
            uint8_t after = RunOn(uint8_t(0x40 | c.Bit << 3), code, c.V);
            EXPECT_EQ(after, c.V);
            EXPECT_EQ(Machine.Flags, c.ExpectFlags) << "bit " << c.Bit << " v " << int(c.V) << " code " << code;
            EXPECT_EQ(Cycles, code == 6 ? 16 : 8);
        }
    }
}

// RES and SET of every bit on every operand; the flag byte is never touched.
TEST_F(CbPrefixed, ResAndSetEveryBit) {
    for (int bit = 0; bit < 8; ++bit) {
        for (int code = 0; code < 8; ++code) {
            // Running with both all-clear and all-set flags shows that RES and SET neither clear
            // nor set any flag.
            for (uint8_t flags : {uint8_t(0), uint8_t(ALL_FLAGS)}) {
                SetUp();
                Machine.Flags = flags;
                uint8_t mask = uint8_t(1 << bit);
                // RES of bit 5 on 0xFF: 0xFF & ~0x20 = 0xDF. The later RunOn calls need no SetUp,
                // since each writes its operand value and resets PC first.
                EXPECT_EQ(RunOn(uint8_t(0x80 | bit << 3), code, 0xFF), uint8_t(0xFF & ~mask)) << bit << " " << code;
                EXPECT_EQ(Cycles, code == 6 ? 16 : 8);
                EXPECT_EQ(RunOn(uint8_t(0x80 | bit << 3), code, 0x00), 0x00);
                EXPECT_EQ(RunOn(uint8_t(0xC0 | bit << 3), code, 0x00), mask) << bit << " " << code;
                EXPECT_EQ(Cycles, code == 6 ? 16 : 8);
                EXPECT_EQ(RunOn(uint8_t(0xC0 | bit << 3), code, 0xFF), 0xFF);
                EXPECT_EQ(Machine.Flags, flags);
            }
        }
    }
}

// An operation on one register leaves all the others alone.
TEST_F(CbPrefixed, OnlyTheNamedOperandChanges) {
    for (int code = 0; code < 8; ++code) {
        if (code == 4 || code == 5) continue;  // H and L form the (HL) address
        SetUp();
        RegisterFile& r = Machine.Registers;
        // Distinct single-bit values, so a stray write to any register shows up as a mismatch.
        r.A = 0x01, r.B = 0x02, r.C = 0x04, r.D = 0x08, r.E = 0x10;
        WriteByte(DATA_ADDRESS, 0x20);
        RunCode({0xCB, uint8_t(0x30 | code)});  // SWAP
        const uint8_t before[8] = {0x02, 0x04, 0x08, 0x10, DATA_ADDRESS >> 8, DATA_ADDRESS & 0xFF, 0x20, 0x01};
        const uint8_t now[8] = {r.B, r.C, r.D, r.E, r.H, r.L, ReadByte(DATA_ADDRESS), r.A};
        for (int other = 0; other < 8; ++other) {
            uint8_t v = before[other];
            // SWAP exchanges the nibbles, for example 0x10 becomes 0x01. The uint8_t cast drops
            // the bits shifted above bit 7.
            uint8_t expect = other == code ? uint8_t(v << 4 | v >> 4) : v;
            EXPECT_EQ(now[other], expect) << "code " << code << " other " << other;
        }
    }
}

}  // namespace
