// Arithmetic and logic: results and flags of the accumulator operations,
// INC/DEC, the 16-bit operations, the accumulator rotates and DAA.
#include <gtest/gtest.h>

#include "core/machine_state.h"
#include "cpu/instruction_runner.h"
#include "memory/address_space.h"

namespace {

using namespace cpu_tests;

// Used as the incoming flags in several cases so that a result of 0 shows that none of the old
// flag bits survive.
constexpr uint8_t ALL_FLAGS = FLAG_Z | FLAG_N | FLAG_H | FLAG_C;
// SetUp points HL here, so each (HL) form of an instruction reads and writes this byte.
constexpr uint16_t DATA_ADDRESS = 0xC800;

// Tests that loop over cases call SetUp() again for each case, so every case starts from a fresh
// machine with HL = 0xC800.
class ArithmeticLogic : public ::testing::Test {
protected:
    void SetUp() override {
        StartCpuMachine();
        Machine.Registers.H = DATA_ADDRESS >> 8;
        Machine.Registers.L = DATA_ADDRESS & 0xFF;
    }
};

// Operation k (0 ADD .. 7 CP) with operand b, expected A and flag byte.
struct AluCase {
    // K picks the operation in opcode order (0 ADD, 1 ADC, 2 SUB, 3 SBC, 4 AND, 5 XOR, 6 OR, 7
    // CP); the test adds 8 * K to each form's base opcode.
    int K;
    uint8_t A, B, FlagsIn, ExpectA, ExpectFlags;
};

// Worked case: 0x3A + 0xC6 = 0x100, so A is 0x00 with Z; the low digits 0xA + 0x6 = 0x10 give H,
// and the carry out of bit 7 gives C.
const AluCase ALU_CASES[] = {
    {0, 0x3A, 0xC6, 0, 0x00, FLAG_Z | FLAG_H | FLAG_C},
    {0, 0x08, 0x08, 0, 0x10, FLAG_H},
    {0, 0x80, 0x80, 0, 0x00, FLAG_Z | FLAG_C},
    {0, 0x01, 0x01, ALL_FLAGS, 0x02, 0},  // nothing of the old flags survives
    {1, 0xFF, 0x00, FLAG_C, 0x00, FLAG_Z | FLAG_H | FLAG_C},
    {1, 0x0E, 0x01, FLAG_C, 0x10, FLAG_H},
    {1, 0x0F, 0x00, 0, 0x0F, 0},
    {1, 0xF0, 0x0F, FLAG_C, 0x00, FLAG_Z | FLAG_H | FLAG_C},
    {1, 0x40, 0xFF, FLAG_C, 0x40, FLAG_H | FLAG_C},  // operand + carry is 0x100
    {2, 0x3E, 0x0F, 0, 0x2F, FLAG_N | FLAG_H},
    {2, 0x10, 0x20, 0, 0xF0, FLAG_N | FLAG_C},
    {2, 0x42, 0x42, FLAG_C, 0x00, FLAG_Z | FLAG_N},
    {3, 0x10, 0x0F, FLAG_C, 0x00, FLAG_Z | FLAG_N | FLAG_H},
    {3, 0x00, 0x00, FLAG_C, 0xFF, FLAG_N | FLAG_H | FLAG_C},
    {3, 0x20, 0x10, 0, 0x10, FLAG_N},
    {3, 0x40, 0xFF, FLAG_C, 0x40, FLAG_N | FLAG_H | FLAG_C},  // operand + carry is 0x100
    {4, 0x5A, 0xF0, 0, 0x50, FLAG_H},
    {4, 0x5A, 0xA5, FLAG_C | FLAG_N, 0x00, FLAG_Z | FLAG_H},
    {5, 0x5A, 0xFF, ALL_FLAGS, 0xA5, 0},
    {5, 0x5A, 0x5A, 0, 0x00, FLAG_Z},
    {6, 0x50, 0x05, ALL_FLAGS, 0x55, 0},
    {6, 0x00, 0x00, 0, 0x00, FLAG_Z},
    {7, 0x3C, 0x2F, 0, 0x3C, FLAG_N | FLAG_H},
    {7, 0x3C, 0x40, 0, 0x3C, FLAG_N | FLAG_C},
    {7, 0x3C, 0x3C, 0, 0x3C, FLAG_Z | FLAG_N},
};

// Each case through the B-register form, the (HL) form and the immediate form.
TEST_F(ArithmeticLogic, AccumulatorOperationsInEveryForm) {
    for (const AluCase& c : ALU_CASES) {
        for (int form = 0; form < 3; ++form) {
            // Resets before each form, so a form cannot see A, the flags or memory left by the
            // previous one.
            SetUp();
            Machine.Registers.A = c.A;
            Machine.Flags = c.FlagsIn;
            uint8_t cycles;
            if (form == 0) {
                Machine.Registers.B = c.B;
                // Register form: 0x80 + 8K, for example K = 7 gives 0xB8 (CP B), 4 cycles.
                cycles = RunCode({uint8_t(0x80 + 8 * c.K)});
                EXPECT_EQ(cycles, 4);
            } else if (form == 1) {
                WriteByte(DATA_ADDRESS, c.B);
                // Memory form: 0x86 + 8K reads the byte at HL. The check below makes sure the
                // operation leaves that byte untouched, even for CP.
                cycles = RunCode({uint8_t(0x86 + 8 * c.K)});
                EXPECT_EQ(cycles, 8);
                EXPECT_EQ(ReadByte(DATA_ADDRESS), c.B);
            } else {
                // Immediate form: 0xC6 + 8K takes its operand from the next byte, so PC must move
                // past both bytes.
                cycles = RunCode({uint8_t(0xC6 + 8 * c.K), c.B});
                EXPECT_EQ(cycles, 8);
                EXPECT_EQ(Machine.Registers.PC, CODE_ADDRESS + 2);
            }
            EXPECT_EQ(Machine.Registers.A, c.ExpectA) << "k " << c.K << " form " << form;
            EXPECT_EQ(Machine.Flags, c.ExpectFlags) << "k " << c.K << " form " << form;
        }
    }
}

// The operations with A as their own operand.
struct SelfCase {
    uint8_t Opcode, A, FlagsIn, ExpectA, ExpectFlags;
};

TEST_F(ArithmeticLogic, AccumulatorWithItself) {
    // Here both operands are A. For example, SBC A,A with carry in gives 0x5A - 0x5A - 1 = 0xFF,
    // with N, H and C set.
    const SelfCase cases[] = {
        {0x87, 0x80, 0, 0x00, FLAG_Z | FLAG_C},                   // ADD A,A
        {0x8F, 0x08, FLAG_C, 0x11, FLAG_H},                       // ADC A,A
        {0x97, 0x5A, 0, 0x00, FLAG_Z | FLAG_N},                   // SUB A
        {0x9F, 0x5A, FLAG_C, 0xFF, FLAG_N | FLAG_H | FLAG_C},     // SBC A,A
        {0xA7, 0x00, 0, 0x00, FLAG_Z | FLAG_H},                   // AND A
        {0xA7, 0x5A, 0, 0x5A, FLAG_H},
        {0xAF, 0x5A, ALL_FLAGS | 0xAA, 0x00, FLAG_Z},             // XOR A
        {0xB7, 0x00, 0, 0x00, FLAG_Z},                            // OR A
        {0xB7, 0x81, ALL_FLAGS, 0x81, 0},
        {0xBF, 0x81, FLAG_H | FLAG_C, 0x81, FLAG_Z | FLAG_N},     // CP A
    };
    for (const SelfCase& c : cases) {
        SetUp();
        Machine.Registers.A = c.A;
        Machine.Flags = c.FlagsIn;
        EXPECT_EQ(RunCode({c.Opcode}), 4);
        EXPECT_EQ(Machine.Registers.A, c.ExpectA) << std::hex << int(c.Opcode);
        EXPECT_EQ(Machine.Flags, c.ExpectFlags) << std::hex << int(c.Opcode);
    }
}

// Each 8-bit operand code reaches its own register (A is stored first in the
// register file, so the mapping is easy to get wrong).
TEST_F(ArithmeticLogic, OperandCodesSelectTheirRegister) {
    // Operand codes 0 to 7 stand for B, C, D, E, H, L, (HL) and A. Each source holds a distinct
    // value (H = 0xC8, L = 0x00, (HL) = 0x40), so the OR result shows which operand was read.
    for (int code = 0; code < 8; ++code) {
        SetUp();
        RegisterFile& r = Machine.Registers;
        r.A = 0x01, r.B = 0x02, r.C = 0x04, r.D = 0x08, r.E = 0x10;  // H, L hold DATA_ADDRESS
        WriteByte(DATA_ADDRESS, 0x40);
        // values[7] is A itself: 0x01 | 0x01 stays 0x01.
        const uint8_t values[8] = {0x02, 0x04, 0x08, 0x10, 0xC8, 0x00, 0x40, 0x01};
        RunCode({uint8_t(0xB0 + code)});  // OR r
        EXPECT_EQ(r.A, uint8_t(0x01 | values[code])) << code;
    }
}

struct IncDecCase {
    bool Decrement;
    uint8_t V, FlagsIn, Expect, ExpectFlags;
};

// Every operand code, (HL) included: INC 0x04 + 8c, DEC 0x05 + 8c.
TEST_F(ArithmeticLogic, IncDecOnEveryOperand) {
    // Carry passes through INC and DEC unchanged. H comes from the low nibble: INC 0x0F carries
    // into bit 4, and DEC 0x10 borrows from it.
    const IncDecCase cases[] = {
        {false, 0xFF, 0, 0x00, FLAG_Z | FLAG_H},
        {false, 0xFF, FLAG_C, 0x00, FLAG_Z | FLAG_H | FLAG_C},
        {false, 0x0F, FLAG_C | FLAG_N, 0x10, FLAG_H | FLAG_C},
        {false, 0x41, FLAG_Z | FLAG_H, 0x42, 0},
        {true, 0x00, 0, 0xFF, FLAG_N | FLAG_H},
        {true, 0x01, FLAG_C, 0x00, FLAG_Z | FLAG_N | FLAG_C},
        {true, 0x10, 0, 0x0F, FLAG_N | FLAG_H},
        {true, 0x42, FLAG_Z | FLAG_H, 0x41, FLAG_N},
    };
    for (const IncDecCase& c : cases) {
        for (int code = 0; code < 8; ++code) {
            SetUp();
            RegisterFile& r = Machine.Registers;
            // The pointer index matches the operand code. Slot 6 is null because (HL) is reached
            // through memory, and every use of regs checks code == 6 first.
            uint8_t* regs[8] = {&r.B, &r.C, &r.D, &r.E, &r.H, &r.L, nullptr, &r.A};
            if (code == 6) WriteByte(DATA_ADDRESS, c.V);
            else *regs[code] = c.V;
            Machine.Flags = c.FlagsIn;
            // For example, DEC with code 7 gives 0x05 + 56 = 0x3D (DEC A), and INC with code 6
            // gives 0x34 (INC (HL)).
            uint8_t cycles = RunCode({uint8_t((c.Decrement ? 0x05 : 0x04) + 8 * code)});
            uint8_t result = code == 6 ? ReadByte(DATA_ADDRESS) : *regs[code];
            EXPECT_EQ(result, c.Expect) << "code " << code << " v " << int(c.V);
            EXPECT_EQ(Machine.Flags, c.ExpectFlags) << "code " << code << " v " << int(c.V);
            // The (HL) form reads and writes memory and takes 12 cycles. The register forms take
            // 4.
            EXPECT_EQ(cycles, code == 6 ? 12 : 4);
        }
    }
}

struct Pair16Case {
    uint8_t Opcode;
    // The pair number matches opcode bits 4 and 5: INC rr is 0x03 + 16 * Pair and DEC rr is 0x0B +
    // 16 * Pair.
    int Pair;  // 0 BC, 1 DE, 2 HL, 3 SP
    uint16_t Value, Expect;
};

uint16_t GetTestPair(int pair) {
    RegisterFile& r = Machine.Registers;
    switch (pair) {
    // The first register of a pair is the high byte; for example, B = 0x01 and C = 0x02 read as
    // 0x0102.
    case 0: return uint16_t(r.B << 8 | r.C);
    case 1: return uint16_t(r.D << 8 | r.E);
    case 2: return uint16_t(r.H << 8 | r.L);
    default: return r.SP;
    }
}

void SetTestPair(int pair, uint16_t v) {
    RegisterFile& r = Machine.Registers;
    switch (pair) {
    case 0: r.B = uint8_t(v >> 8), r.C = uint8_t(v); break;
    case 1: r.D = uint8_t(v >> 8), r.E = uint8_t(v); break;
    case 2: r.H = uint8_t(v >> 8), r.L = uint8_t(v); break;
    default: r.SP = v;
    }
}

TEST_F(ArithmeticLogic, SixteenBitIncDecWrapAndLeaveFlags) {
    const Pair16Case cases[] = {
        {0x03, 0, 0x00FF, 0x0100}, {0x13, 1, 0xFFFF, 0x0000}, {0x23, 2, 0x1234, 0x1235},
        {0x33, 3, 0xFFFF, 0x0000}, {0x0B, 0, 0x0000, 0xFFFF}, {0x1B, 1, 0x0100, 0x00FF},
        {0x2B, 2, 0x0000, 0xFFFF}, {0x3B, 3, 0x8000, 0x7FFF},
    };
    // The flag byte is set to 0 and then to 0xFF, so a 16-bit INC or DEC must leave every flag bit
    // exactly as it found it, including on a wrap from 0xFFFF to 0.
    for (uint8_t flags : {uint8_t(0), uint8_t(0xFF)}) {
        for (const Pair16Case& c : cases) {
            SetUp();
            SetTestPair(c.Pair, c.Value);
            Machine.Flags = flags;
            EXPECT_EQ(RunCode({c.Opcode}), 8);
            EXPECT_EQ(GetTestPair(c.Pair), c.Expect) << std::hex << int(c.Opcode);
            EXPECT_EQ(Machine.Flags, flags);
        }
    }
}

struct AddHlCase {
    uint8_t Opcode;
    int Pair;
    uint16_t HL, Operand;
    uint8_t FlagsIn;
    uint16_t Expect;
    uint8_t ExpectFlags;
};

TEST_F(ArithmeticLogic, AddHlCarriesOutOfBits11And15) {
    // ADD HL sets H from the carry out of bit 11 and C from the carry out of bit 15, clears N and
    // keeps Z. For example, 0x1234 + 0x0F00: the low 12 bits 0x234 + 0xF00 = 0x1134 carry, giving
    // H but no C.
    const AddHlCase cases[] = {
        {0x29, 2, 0x8000, 0x8000, FLAG_Z, 0x0000, FLAG_Z | FLAG_C},  // Z kept, not set by a 0 result
        {0x29, 2, 0x8000, 0x8000, 0, 0x0000, FLAG_C},
        {0x09, 0, 0x0FFF, 0x0001, FLAG_N | FLAG_C, 0x1000, FLAG_H},
        {0x19, 1, 0xFFFF, 0x0001, 0, 0x0000, FLAG_H | FLAG_C},
        {0x39, 3, 0x1234, 0x0F00, ALL_FLAGS, 0x2134, FLAG_Z | FLAG_H},
        {0x09, 0, 0x1000, 0x1000, FLAG_H, 0x2000, 0},
    };
    for (const AddHlCase& c : cases) {
        SetUp();
        SetTestPair(c.Pair, c.Operand);
        // HL is written after the operand pair, so for ADD HL,HL (pair 2) the register holds c.HL
        // when the instruction runs.
        SetTestPair(2, c.HL);
        Machine.Flags = c.FlagsIn;
        EXPECT_EQ(RunCode({c.Opcode}), 8);
        EXPECT_EQ(GetTestPair(2), c.Expect) << std::hex << int(c.Opcode) << " " << c.HL;
        EXPECT_EQ(Machine.Flags, c.ExpectFlags) << std::hex << int(c.Opcode) << " " << c.HL;
    }
}

struct AccumulatorCase {
    uint8_t Opcode, A, FlagsIn, ExpectA, ExpectFlags;
};

TEST_F(ArithmeticLogic, AccumulatorRotatesAndFlagOperations) {
    // All four accumulator rotates clear Z, N and H. For example, RLCA of 0x85 moves bit 7 into
    // both bit 0 and C, giving 0x0B.
    const AccumulatorCase cases[] = {
        {0x07, 0x00, FLAG_Z | FLAG_N | FLAG_H, 0x00, 0},  // RLCA: never Z
        {0x07, 0x85, 0, 0x0B, FLAG_C},
        {0x0F, 0x01, 0, 0x80, FLAG_C},                    // RRCA
        {0x0F, 0x02, FLAG_C, 0x01, 0},
        {0x17, 0x80, 0, 0x00, FLAG_C},                    // RLA
        {0x17, 0x01, FLAG_C, 0x03, 0},
        {0x1F, 0x01, FLAG_C, 0x80, FLAG_C},               // RRA
        {0x1F, 0x02, 0, 0x01, 0},
        {0x2F, 0x35, FLAG_Z | FLAG_C, 0xCA, ALL_FLAGS},   // CPL
        {0x2F, 0x00, 0, 0xFF, FLAG_N | FLAG_H},
        {0x37, 0x12, FLAG_Z | FLAG_N | FLAG_H, 0x12, FLAG_Z | FLAG_C},  // SCF
        {0x37, 0x12, FLAG_C, 0x12, FLAG_C},
        {0x3F, 0x12, FLAG_C | FLAG_N | FLAG_H, 0x12, 0},                // CCF
        {0x3F, 0x12, FLAG_Z, 0x12, FLAG_Z | FLAG_C},
    };
    for (const AccumulatorCase& c : cases) {
        SetUp();
        Machine.Registers.A = c.A;
        Machine.Flags = c.FlagsIn;
        EXPECT_EQ(RunCode({c.Opcode}), 4);
        EXPECT_EQ(Machine.Registers.A, c.ExpectA) << std::hex << int(c.Opcode) << " " << int(c.A);
        EXPECT_EQ(Machine.Flags, c.ExpectFlags) << std::hex << int(c.Opcode) << " " << int(c.A);
    }
}

TEST_F(ArithmeticLogic, CplTwiceRestoresA) {
    Machine.Registers.A = 0x6B;
    Machine.Flags = 0;
    RunCode({0x2F});
    RunCode({0x2F});
    EXPECT_EQ(Machine.Registers.A, 0x6B);
    // CPL sets N and H each time. Z and C stay as they were, here 0.
    EXPECT_EQ(Machine.Flags, FLAG_N | FLAG_H);
}

// DAA on its own: A and flags before, A and flags after.
TEST_F(ArithmeticLogic, DaaAdjustsAsWritten) {
    // Each comment gives the BCD sum or difference that produced A. For example, 0x15 + 0x27 =
    // 0x3C: the low digit 0xC is over 9, so 6 is added, giving 0x42.
    const AccumulatorCase cases[] = {
        {0x27, 0x3C, 0, 0x42, 0},                              // 0x15 + 0x27
        {0x27, 0x9A, 0, 0x00, FLAG_Z | FLAG_C},                // 0x99 + 0x01
        {0x27, 0x70, FLAG_H, 0x76, 0},                         // 0x38 + 0x38
        {0x27, 0x00, FLAG_C | FLAG_H, 0x66, FLAG_C},           // 0x99 + 0x67 -> 0x100
        {0x27, 0x45, FLAG_Z, 0x45, 0},                         // already decimal
        {0x27, 0x2D, FLAG_N | FLAG_H, 0x27, FLAG_N},           // 0x42 - 0x15
        {0x27, 0x9A, FLAG_N, 0x34, FLAG_N | FLAG_C},           // digit tests apply after SUB
        {0x27, 0x03, FLAG_N | FLAG_H, 0xFD, FLAG_N | FLAG_C},  // borrow below 6
        {0x27, 0x0F, FLAG_N | FLAG_H, 0x09, FLAG_N},           // 0x10 - 0x01
        {0x27, 0xF0, FLAG_N | FLAG_C, 0x90, FLAG_N | FLAG_C},  // 0x10 - 0x20
        {0x27, 0x06, FLAG_N | FLAG_H, 0x00, FLAG_Z | FLAG_N},
    };
    for (const AccumulatorCase& c : cases) {
        SetUp();
        Machine.Registers.A = c.A;
        Machine.Flags = c.FlagsIn;
        EXPECT_EQ(RunCode({0x27}), 4);
        EXPECT_EQ(Machine.Registers.A, c.ExpectA) << std::hex << int(c.A) << " flags " << int(c.FlagsIn);
        EXPECT_EQ(Machine.Flags, c.ExpectFlags) << std::hex << int(c.A) << " flags " << int(c.FlagsIn);
    }
}

// DAA right after the addition or subtraction that produced A.
struct DecimalCase {
    // Opcode is ADD A,n (0xC6) or SUB n (0xD6), and B is its immediate. DAA follows them in
    // memory.
    uint8_t Opcode, A, B, ExpectA;
    bool ExpectCarry;
};

TEST_F(ArithmeticLogic, DaaAfterAddAndSub) {
    const DecimalCase cases[] = {
        {0xC6, 0x15, 0x27, 0x42, false}, {0xC6, 0x99, 0x01, 0x00, true},
        {0xC6, 0x58, 0x46, 0x04, true},  {0xD6, 0x42, 0x15, 0x27, false},
        {0xD6, 0x10, 0x01, 0x09, false}, {0xD6, 0x10, 0x20, 0x90, true},
    };
    for (const DecimalCase& c : cases) {
        SetUp();
        Machine.Registers.A = c.A;
        RunCode({c.Opcode, c.B, 0x27});
        // Runs the DAA byte that follows the two-byte ADD or SUB loaded by RunCode.
        StepInstruction();
        EXPECT_EQ(Machine.Registers.A, c.ExpectA) << std::hex << int(c.A) << " " << int(c.B);
        // For example, 0x58 + 0x46 = 0x9E, and the adjustment gives 0x104, so A is 0x04 with carry
        // set.
        EXPECT_EQ((Machine.Flags & FLAG_C) != 0, c.ExpectCarry) << std::hex << int(c.A) << " " << int(c.B);
        // DAA always leaves H clear, and Z follows the adjusted result, whether an ADD or a SUB
        // came before it.
        EXPECT_EQ(Machine.Flags & FLAG_H, 0);
        EXPECT_EQ((Machine.Flags & FLAG_Z) != 0, c.ExpectA == 0);
    }
}

}  // namespace
