// Arithmetic and logic: the eight accumulator operations, 8-bit and 16-bit
// INC and DEC, ADD HL, the accumulator rotates, DAA, CPL, SCF and CCF.
#pragma once

#include "cpu/flag_tables.h"
#include "cpu/opcode.h"
#include "cpu/operand_access.h"
#include "cpu/rotate_shift.h"

// Accumulator operations, numbered as in bits 3-5 of 0x80-0xBF.
constexpr int ALU_ADD = 0;
constexpr int ALU_ADC = 1;
constexpr int ALU_SUB = 2;
constexpr int ALU_SBC = 3;
constexpr int ALU_AND = 4;
constexpr int ALU_XOR = 5;
constexpr int ALU_OR = 6;
constexpr int ALU_CP = 7;

// Applies operation K with operand b to A. Every one of them replaces the
// whole flag byte; ADC and SBC read the carry before that.
//
// The flag byte keeps H at bit 4, so the half carry (or half borrow) of the
// arithmetic operations is bit 4 of a ^ b ^ result, taken as it is; Z and C
// (and N) come from one table lookup on the 9-bit result, whose bit 8 is the
// carry out (or the borrow, for a difference kept modulo 512). For the logic
// operations a compare on the result is shorter than the lookup.
template <int K>
inline void Accumulate(uint8_t operand) {
    unsigned a = Machine.Registers.A;
    unsigned b = operand;
    unsigned r;
    uint8_t flags;
    if constexpr (K == ALU_ADD || K == ALU_ADC) {
        unsigned c = (K == ALU_ADC) ? CarryIn() : 0;
        unsigned x = a ^ b;
        r = a + b + c;
        flags = uint8_t(((x ^ r) & FLAG_H) | ZERO_CARRY_FLAGS[r]);
    } else if constexpr (K == ALU_SUB || K == ALU_SBC || K == ALU_CP) {
        unsigned c = (K == ALU_SBC) ? CarryIn() : 0;
        unsigned x = a ^ b;
        r = (a - b - c) & 0x1FF;
        flags = uint8_t(((x ^ r) & FLAG_H) | SUBTRACT_FLAGS[r]);
    } else {
        if constexpr (K == ALU_AND) r = a & b;
        else if constexpr (K == ALU_XOR) r = a ^ b;
        else r = a | b;
        flags = uint8_t((K == ALU_AND ? FLAG_H : 0) | (uint8_t(r) == 0 ? FLAG_Z : 0));
    }
    if constexpr (K != ALU_CP) Machine.Registers.A = uint8_t(r);
    Machine.Flags = flags;
}

// 0x80-0xBF: operation K on operand code S (4 cycles, 8 for (HL)).
template <int K, int S>
class AluOperand final : public Opcode {
public:
    uint8_t Execute() override {
        Accumulate<K>(ReadOperand<S>());
        return S == OPERAND_HL_INDIRECT ? 8 : 4;
    }
};

// 0xC6-0xFE: operation K with a fetched byte.
template <int K>
class AluImmediate final : public Opcode {
public:
    uint8_t Execute() override {
        Accumulate<K>(FetchByte());
        return 8;
    }
};

// INC r / DEC r / INC (HL) / DEC (HL). The carry is never touched; Z, N and H
// depend on the result alone. The flags are stored before (HL) is written,
// so that nothing has to be kept across the write.
template <int Code, bool Decrement>
class IncDec8 final : public Opcode {
public:
    uint8_t Execute() override {
        ModifyOperand<Code>([](uint8_t v) {
            uint8_t r = Decrement ? uint8_t(v - 1) : uint8_t(v + 1);
            Machine.Flags = uint8_t((Machine.Flags & ~(FLAG_Z | FLAG_N | FLAG_H)) | (Decrement ? DEC_FLAGS[r] : INC_FLAGS[r]));
            return r;
        });
        return Code == OPERAND_HL_INDIRECT ? 12 : 4;
    }
};

// INC rr / DEC rr: no flags.
template <int Pair, bool Decrement>
class IncDec16 final : public Opcode {
public:
    uint8_t Execute() override {
        SetPair<Pair>(uint16_t(GetPair<Pair>() + (Decrement ? 0xFFFF : 1)));
        return 8;
    }
};

// ADD HL,rr: Z kept, N cleared, H from bit 11, C from bit 15. The carry into
// bit 12 is bit 12 of h ^ s ^ sum, eight places above H's position; the carry
// out of bit 15 is bit 16 of the sum, C's position shifted by 16.
template <int Pair>
class AddHl final : public Opcode {
    static_assert(FLAG_H == 0x10 && FLAG_C == 0x01, "the shifts below land on H and C");

public:
    uint8_t Execute() override {
        unsigned h = HL();
        unsigned s = GetPair<Pair>();
        unsigned sum = h + s;
        Machine.Flags = uint8_t((Machine.Flags & ~(FLAG_N | FLAG_H | FLAG_C)) | (((h ^ s ^ sum) >> 8) & FLAG_H) |
                                (sum >> 16));
        SetHL(uint16_t(sum));
        return 8;
    }
};

// RLCA, RRCA, RLA, RRA: the flag byte becomes the carry alone, even when A
// ends up 0.
template <int Op>
class AccumulatorRotate final : public Opcode {
public:
    uint8_t Execute() override {
        ShiftOutcome out = RotateShift<Op>(Machine.Registers.A, CarryIn());
        Machine.Registers.A = out.Result;
        Machine.Flags = out.Carry ? FLAG_C : 0;
        return 4;
    }
};

class Daa final : public Opcode {
public:
    uint8_t Execute() override;
};

class Cpl final : public Opcode {
public:
    uint8_t Execute() override;
};

class Scf final : public Opcode {
public:
    uint8_t Execute() override;
};

class Ccf final : public Opcode {
public:
    uint8_t Execute() override;
};

using OpC6 = AluImmediate<ALU_ADD>;
using OpCE = AluImmediate<ALU_ADC>;
using OpD6 = AluImmediate<ALU_SUB>;
using OpDE = AluImmediate<ALU_SBC>;
using OpE6 = AluImmediate<ALU_AND>;
using OpEE = AluImmediate<ALU_XOR>;
using OpF6 = AluImmediate<ALU_OR>;
using OpFE = AluImmediate<ALU_CP>;

using Op04 = IncDec8<0, false>;
using Op0C = IncDec8<1, false>;
using Op14 = IncDec8<2, false>;
using Op1C = IncDec8<3, false>;
using Op24 = IncDec8<4, false>;
using Op2C = IncDec8<5, false>;
using Op34 = IncDec8<6, false>;
using Op3C = IncDec8<7, false>;
using Op05 = IncDec8<0, true>;
using Op0D = IncDec8<1, true>;
using Op15 = IncDec8<2, true>;
using Op1D = IncDec8<3, true>;
using Op25 = IncDec8<4, true>;
using Op2D = IncDec8<5, true>;
using Op35 = IncDec8<6, true>;
using Op3D = IncDec8<7, true>;

using Op03 = IncDec16<PAIR_BC, false>;
using Op13 = IncDec16<PAIR_DE, false>;
using Op23 = IncDec16<PAIR_HL, false>;
using Op33 = IncDec16<PAIR_SP, false>;
using Op0B = IncDec16<PAIR_BC, true>;
using Op1B = IncDec16<PAIR_DE, true>;
using Op2B = IncDec16<PAIR_HL, true>;
using Op3B = IncDec16<PAIR_SP, true>;

using Op09 = AddHl<PAIR_BC>;
using Op19 = AddHl<PAIR_DE>;
using Op29 = AddHl<PAIR_HL>;
using Op39 = AddHl<PAIR_SP>;

using Op07 = AccumulatorRotate<SHIFT_RLC>;
using Op0F = AccumulatorRotate<SHIFT_RRC>;
using Op17 = AccumulatorRotate<SHIFT_RL>;
using Op1F = AccumulatorRotate<SHIFT_RR>;

using Op27 = Daa;
using Op2F = Cpl;
using Op37 = Scf;
using Op3F = Ccf;

using Op80 = AluOperand<ALU_ADD, 0>;
using Op81 = AluOperand<ALU_ADD, 1>;
using Op82 = AluOperand<ALU_ADD, 2>;
using Op83 = AluOperand<ALU_ADD, 3>;
using Op84 = AluOperand<ALU_ADD, 4>;
using Op85 = AluOperand<ALU_ADD, 5>;
using Op86 = AluOperand<ALU_ADD, 6>;
using Op87 = AluOperand<ALU_ADD, 7>;
using Op88 = AluOperand<ALU_ADC, 0>;
using Op89 = AluOperand<ALU_ADC, 1>;
using Op8A = AluOperand<ALU_ADC, 2>;
using Op8B = AluOperand<ALU_ADC, 3>;
using Op8C = AluOperand<ALU_ADC, 4>;
using Op8D = AluOperand<ALU_ADC, 5>;
using Op8E = AluOperand<ALU_ADC, 6>;
using Op8F = AluOperand<ALU_ADC, 7>;
using Op90 = AluOperand<ALU_SUB, 0>;
using Op91 = AluOperand<ALU_SUB, 1>;
using Op92 = AluOperand<ALU_SUB, 2>;
using Op93 = AluOperand<ALU_SUB, 3>;
using Op94 = AluOperand<ALU_SUB, 4>;
using Op95 = AluOperand<ALU_SUB, 5>;
using Op96 = AluOperand<ALU_SUB, 6>;
using Op97 = AluOperand<ALU_SUB, 7>;
using Op98 = AluOperand<ALU_SBC, 0>;
using Op99 = AluOperand<ALU_SBC, 1>;
using Op9A = AluOperand<ALU_SBC, 2>;
using Op9B = AluOperand<ALU_SBC, 3>;
using Op9C = AluOperand<ALU_SBC, 4>;
using Op9D = AluOperand<ALU_SBC, 5>;
using Op9E = AluOperand<ALU_SBC, 6>;
using Op9F = AluOperand<ALU_SBC, 7>;
using OpA0 = AluOperand<ALU_AND, 0>;
using OpA1 = AluOperand<ALU_AND, 1>;
using OpA2 = AluOperand<ALU_AND, 2>;
using OpA3 = AluOperand<ALU_AND, 3>;
using OpA4 = AluOperand<ALU_AND, 4>;
using OpA5 = AluOperand<ALU_AND, 5>;
using OpA6 = AluOperand<ALU_AND, 6>;
using OpA7 = AluOperand<ALU_AND, 7>;
using OpA8 = AluOperand<ALU_XOR, 0>;
using OpA9 = AluOperand<ALU_XOR, 1>;
using OpAA = AluOperand<ALU_XOR, 2>;
using OpAB = AluOperand<ALU_XOR, 3>;
using OpAC = AluOperand<ALU_XOR, 4>;
using OpAD = AluOperand<ALU_XOR, 5>;
using OpAE = AluOperand<ALU_XOR, 6>;
using OpAF = AluOperand<ALU_XOR, 7>;
using OpB0 = AluOperand<ALU_OR, 0>;
using OpB1 = AluOperand<ALU_OR, 1>;
using OpB2 = AluOperand<ALU_OR, 2>;
using OpB3 = AluOperand<ALU_OR, 3>;
using OpB4 = AluOperand<ALU_OR, 4>;
using OpB5 = AluOperand<ALU_OR, 5>;
using OpB6 = AluOperand<ALU_OR, 6>;
using OpB7 = AluOperand<ALU_OR, 7>;
using OpB8 = AluOperand<ALU_CP, 0>;
using OpB9 = AluOperand<ALU_CP, 1>;
using OpBA = AluOperand<ALU_CP, 2>;
using OpBB = AluOperand<ALU_CP, 3>;
using OpBC = AluOperand<ALU_CP, 4>;
using OpBD = AluOperand<ALU_CP, 5>;
using OpBE = AluOperand<ALU_CP, 6>;
using OpBF = AluOperand<ALU_CP, 7>;
