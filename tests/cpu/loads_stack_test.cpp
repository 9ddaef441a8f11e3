// Loads and stack: the LD block, immediate loads, the accumulator's memory
// transfers, SP transfers and additions, PUSH and POP.
#include <gtest/gtest.h>

#include <utility>

#include "core/machine_state.h"
#include "cpu/instruction_runner.h"
#include "memory/address_space.h"

namespace {

using namespace cpu_tests;

constexpr uint8_t ALL_FLAGS = FLAG_Z | FLAG_N | FLAG_H | FLAG_C;

class LoadsStack : public ::testing::Test {
protected:
    void SetUp() override { StartCpuMachine(); }
};

// The register named by each operand code (nullptr for (HL)).
uint8_t* RegisterOfCode(int code) {
    RegisterFile& r = Machine.Registers;
    uint8_t* regs[8] = {&r.B, &r.C, &r.D, &r.E, &r.H, &r.L, nullptr, &r.A};
    return regs[code];
}

// Every LD d,s of 0x40-0x7F: d receives the value s had before, and nothing
// else changes (except memory at HL for LD (HL),s).
TEST_F(LoadsStack, LoadBlockCopiesSourceToDestination) {
    const uint8_t start[8] = {0x11, 0x22, 0x33, 0x44, 0xC8, 0x66, 0x99, 0x77};  // B C D E H L (HL) A
    for (int d = 0; d < 8; ++d) {
        for (int s = 0; s < 8; ++s) {
            if (d == 6 && s == 6) continue;  // HALT
            SetUp();
            for (int code = 0; code < 8; ++code)
                if (code != 6) *RegisterOfCode(code) = start[code];
            WriteByte(0xC866, start[6]);
            Machine.Flags = 0xA5;
            uint8_t cycles = RunCode({uint8_t(0x40 + 8 * d + s)});
            EXPECT_EQ(cycles, (d == 6 || s == 6) ? 8 : 4);
            for (int code = 0; code < 8; ++code) {
                uint8_t expect = code == d ? start[s] : start[code];
                uint8_t actual = code == 6 ? ReadByte(0xC866) : *RegisterOfCode(code);
                EXPECT_EQ(actual, expect) << "LD " << d << "," << s << " code " << code;
            }
            EXPECT_EQ(Machine.Flags, 0xA5);
        }
    }
}

TEST_F(LoadsStack, ImmediateLoadsFetchTheByteAfterTheOpcode) {
    for (int code = 0; code < 8; ++code) {
        SetUp();
        Machine.Registers.H = 0xC9;
        Machine.Registers.L = 0x10;
        uint8_t n = uint8_t(0xA0 + code);
        uint8_t cycles = RunCode({uint8_t(0x06 + 8 * code), n});
        uint8_t actual = code == 6 ? ReadByte(0xC910) : *RegisterOfCode(code);
        EXPECT_EQ(actual, n) << code;
        EXPECT_EQ(cycles, code == 6 ? 12 : 8);
        EXPECT_EQ(Machine.Registers.PC, CODE_ADDRESS + 2);
    }
}

TEST_F(LoadsStack, SixteenBitImmediatesLowByteFirst) {
    RegisterFile& r = Machine.Registers;
    RunCode({0x01, 0x34, 0x12});
    EXPECT_EQ(r.B, 0x12);
    EXPECT_EQ(r.C, 0x34);
    RunCode({0x11, 0x78, 0x56});
    EXPECT_EQ(r.D, 0x56);
    EXPECT_EQ(r.E, 0x78);
    RunCode({0x21, 0xBC, 0x9A});
    EXPECT_EQ(r.H, 0x9A);
    EXPECT_EQ(r.L, 0xBC);
    EXPECT_EQ(RunCode({0x31, 0xF0, 0xDE}), 12);
    EXPECT_EQ(r.SP, 0xDEF0);
    EXPECT_EQ(r.PC, CODE_ADDRESS + 3);
}

// Accumulator stores: where A lands, and HL afterwards.
struct StoreCase {
    std::initializer_list<uint8_t> Code;
    uint16_t Address;
    uint16_t HLAfter;
    uint8_t Cycles;
};

TEST_F(LoadsStack, AccumulatorStores) {
    const StoreCase cases[] = {
        {{0x02}, 0xC123, 0xC456, 8},              // LD (BC),A
        {{0x12}, 0xC789, 0xC456, 8},              // LD (DE),A
        {{0x22}, 0xC456, 0xC457, 8},              // LD (HL+),A
        {{0x32}, 0xC456, 0xC455, 8},              // LD (HL-),A
        {{0xEA, 0x34, 0xC2}, 0xC234, 0xC456, 16}, // LD (a),A
        {{0xE0, 0x80}, 0xFF80, 0xC456, 12},       // LDH (n),A
        {{0xE2}, 0xFF23, 0xC456, 8},              // LD (C),A
    };
    for (const StoreCase& c : cases) {
        SetUp();
        RegisterFile& r = Machine.Registers;
        r.B = 0xC1, r.C = 0x23, r.D = 0xC7, r.E = 0x89, r.H = 0xC4, r.L = 0x56, r.A = 0x5E;
        EXPECT_EQ(RunCode(c.Code), c.Cycles);
        EXPECT_EQ(ReadByte(c.Address), 0x5E) << std::hex << c.Address;
        EXPECT_EQ(uint16_t(r.H << 8 | r.L), c.HLAfter);
        EXPECT_EQ(r.PC, CODE_ADDRESS + c.Code.size());
    }
}

TEST_F(LoadsStack, AccumulatorLoads) {
    const StoreCase cases[] = {
        {{0x0A}, 0xC123, 0xC456, 8},              // LD A,(BC)
        {{0x1A}, 0xC789, 0xC456, 8},              // LD A,(DE)
        {{0x2A}, 0xC456, 0xC457, 8},              // LD A,(HL+)
        {{0x3A}, 0xC456, 0xC455, 8},              // LD A,(HL-)
        {{0xFA, 0x34, 0xC2}, 0xC234, 0xC456, 16}, // LD A,(a)
        {{0xF0, 0x80}, 0xFF80, 0xC456, 12},       // LDH A,(n)
        {{0xF2}, 0xFF23, 0xC456, 8},              // LD A,(C)
    };
    for (const StoreCase& c : cases) {
        SetUp();
        RegisterFile& r = Machine.Registers;
        r.B = 0xC1, r.C = 0x23, r.D = 0xC7, r.E = 0x89, r.H = 0xC4, r.L = 0x56, r.A = 0;
        WriteByte(c.Address, 0x6D);
        EXPECT_EQ(RunCode(c.Code), c.Cycles);
        EXPECT_EQ(r.A, 0x6D) << std::hex << c.Address;
        EXPECT_EQ(uint16_t(r.H << 8 | r.L), c.HLAfter);
    }
}

TEST_F(LoadsStack, HlStepsWrap) {
    RegisterFile& r = Machine.Registers;
    WriteByte(0xFFFF, 0x1F);  // IE
    r.H = 0xFF, r.L = 0xFF;
    RunCode({0x2A});  // LD A,(HL+)
    EXPECT_EQ(r.A, 0x1F);
    EXPECT_EQ(r.H, 0x00);
    EXPECT_EQ(r.L, 0x00);
    r.A = 0x42;
    RunCode({0x32});  // LD (HL-),A at 0x0000
    EXPECT_EQ(r.H, 0xFF);
    EXPECT_EQ(r.L, 0xFF);
}

TEST_F(LoadsStack, HighPageAccessesReachTheRegisters) {
    RegisterFile& r = Machine.Registers;
    r.A = 0x91;
    RunCode({0xE0, 0x44});  // LDH (0x44),A
    EXPECT_EQ(Machine.MemoryImage[0xFF44], 0x91);
    r.A = 0x37, r.C = 0x44;
    RunCode({0xE2});  // LD (C),A
    EXPECT_EQ(Machine.MemoryImage[0xFF44], 0x37);
    Machine.MemoryImage[0xFF00] = 0xCF;
    RunCode({0xF0, 0x00});  // LDH A,(0x00)
    EXPECT_EQ(r.A, 0xCF);
}

TEST_F(LoadsStack, StoreSpLowByteFirst) {
    RegisterFile& r = Machine.Registers;
    r.SP = 0xBEEF;
    EXPECT_EQ(RunCode({0x08, 0x00, 0xC1}), 20);
    EXPECT_EQ(ReadByte(0xC100), 0xEF);
    EXPECT_EQ(ReadByte(0xC101), 0xBE);
    // At 0xFFFF the high byte wraps to 0x0000 (a ROM-only cartridge keeps the
    // ignored write in the memory image).
    RunCode({0x08, 0xFF, 0xFF});
    EXPECT_EQ(Machine.MemoryImage[0xFFFF], 0xEF);
    EXPECT_EQ(Machine.MemoryImage[0x0000], 0xBE);
}

TEST_F(LoadsStack, LoadSpFromHl) {
    Machine.Registers.H = 0xAB, Machine.Registers.L = 0xCD;
    Machine.Flags = 0x5A;
    EXPECT_EQ(RunCode({0xF9}), 8);
    EXPECT_EQ(Machine.Registers.SP, 0xABCD);
    EXPECT_EQ(Machine.Flags, 0x5A);
}

// LD HL,SP+e (0xF8) and ADD SP,e (0xE8): Z and N cleared, H and C untouched.
struct SpOffsetCase {
    uint8_t Opcode;
    uint16_t SP;
    uint8_t E, FlagsIn;
    uint16_t Expect;
    uint8_t ExpectFlags;
};

TEST_F(LoadsStack, SignedAdditionsToSp) {
    const SpOffsetCase cases[] = {
        {0xF8, 0xFFF8, 0x08, ALL_FLAGS, 0x0000, FLAG_H | FLAG_C},
        {0xF8, 0xFFF8, 0x08, 0, 0x0000, 0},
        {0xF8, 0x1000, 0x80, FLAG_Z, 0x0F80, 0},
        {0xF8, 0x0000, 0xFF, FLAG_N | FLAG_C, 0xFFFF, FLAG_C},
        {0xE8, 0x1000, 0x80, ALL_FLAGS, 0x0F80, FLAG_H | FLAG_C},
        {0xE8, 0x1000, 0x7F, 0, 0x107F, 0},
        {0xE8, 0xFFFF, 0x01, FLAG_Z | FLAG_H, 0x0000, FLAG_H},
    };
    for (const SpOffsetCase& c : cases) {
        SetUp();
        RegisterFile& r = Machine.Registers;
        r.SP = c.SP;
        r.H = 0x12, r.L = 0x34;
        Machine.Flags = c.FlagsIn;
        uint8_t cycles = RunCode({c.Opcode, c.E});
        if (c.Opcode == 0xF8) {
            EXPECT_EQ(cycles, 12);
            EXPECT_EQ(uint16_t(r.H << 8 | r.L), c.Expect);
            EXPECT_EQ(r.SP, c.SP);
        } else {
            EXPECT_EQ(cycles, 16);
            EXPECT_EQ(r.SP, c.Expect);
            EXPECT_EQ(uint16_t(r.H << 8 | r.L), 0x1234);
        }
        EXPECT_EQ(Machine.Flags, c.ExpectFlags) << std::hex << int(c.Opcode) << " " << int(c.E);
    }
}

// PUSH rr then POP into the same pair: bytes on the stack high over low.
TEST_F(LoadsStack, PushAndPopEachPair) {
    struct PairOps {
        uint8_t Push, Pop;
        uint8_t *High, *Low;
    };
    RegisterFile& r = Machine.Registers;
    const PairOps pairs[] = {{0xC5, 0xC1, &r.B, &r.C}, {0xD5, 0xD1, &r.D, &r.E}, {0xE5, 0xE1, &r.H, &r.L}};
    for (const PairOps& p : pairs) {
        SetUp();
        r.SP = 0xD000;
        *p.High = 0x8A, *p.Low = 0x3B;
        EXPECT_EQ(RunCode({p.Push}), 16);
        EXPECT_EQ(r.SP, 0xCFFE);
        EXPECT_EQ(ReadByte(0xCFFF), 0x8A);
        EXPECT_EQ(ReadByte(0xCFFE), 0x3B);
        *p.High = 0, *p.Low = 0;
        EXPECT_EQ(RunCode({p.Pop}), 12);
        EXPECT_EQ(r.SP, 0xD000);
        EXPECT_EQ(*p.High, 0x8A);
        EXPECT_EQ(*p.Low, 0x3B);
    }
}

TEST_F(LoadsStack, PushAfBuildsTheFByte) {
    RegisterFile& r = Machine.Registers;
    r.SP = 0xD000, r.A = 0x12;
    Machine.Flags = FLAG_Z | FLAG_C | 0x2A;  // spare bits never reach F
    RunCode({0xF5});
    EXPECT_EQ(ReadByte(0xCFFF), 0x12);
    EXPECT_EQ(ReadByte(0xCFFE), 0x90);
    EXPECT_EQ(Machine.Flags, FLAG_Z | FLAG_C | 0x2A);
    r.A = 0;
    Machine.Flags = FLAG_N;
    RunCode({0xF1});
    EXPECT_EQ(r.A, 0x12);
    EXPECT_EQ(Machine.Flags, FLAG_Z | FLAG_C);
    EXPECT_EQ(r.SP, 0xD000);
}

TEST_F(LoadsStack, PopAfReplacesTheFlagByte) {
    const std::pair<uint8_t, uint8_t> cases[] = {
        {0x0F, 0}, {0xFF, ALL_FLAGS}, {0x50, FLAG_N | FLAG_C}, {0xA0, FLAG_Z | FLAG_H}};
    for (auto [f, flags] : cases) {
        SetUp();
        Machine.Registers.SP = 0xD000;
        PutCode(0xD000, {f, 0x77});
        Machine.Flags = 0xFF;
        RunCode({0xF1});
        EXPECT_EQ(Machine.Flags, flags) << int(f);
        EXPECT_EQ(Machine.Registers.A, 0x77);
    }
}

TEST_F(LoadsStack, StackWrapsThroughZero) {
    RegisterFile& r = Machine.Registers;
    r.SP = 0x0001, r.B = 0xB0, r.C = 0xC0;
    RunCode({0xC5});
    EXPECT_EQ(r.SP, 0xFFFF);
    EXPECT_EQ(Machine.MemoryImage[0x0000], 0xB0);  // ROM area: kept in the image only
    EXPECT_EQ(Machine.MemoryImage[0xFFFF], 0xC0);
    RunCode({0xD1});  // POP DE: E from 0xFFFF, D from ROM byte 0x0000
    EXPECT_EQ(r.SP, 0x0001);
    EXPECT_EQ(r.E, 0xC0);
    EXPECT_EQ(r.D, ReadByte(0x0000));
}

}  // namespace
