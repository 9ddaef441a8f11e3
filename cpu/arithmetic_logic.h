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
template <typename Bus, int K, int S>
class AluOperand final : public Opcode {
public:
    uint8_t Execute() override {
        Accumulate<K>(ReadOperand<Bus, S>());
        return S == OPERAND_HL_INDIRECT ? 8 : 4;
    }
};

// 0xC6-0xFE: operation K with a fetched byte.
template <typename Bus, int K>
class AluImmediate final : public Opcode {
public:
    uint8_t Execute() override {
        Accumulate<K>(FetchByte<Bus>());
        return 8;
    }
};

// INC r / DEC r / INC (HL) / DEC (HL). The carry is never touched; Z, N and H
// depend on the result alone. The flags are stored before (HL) is written,
// so that nothing has to be kept across the write.
template <typename Bus, int Code, bool Decrement>
class IncDec8 final : public Opcode {
public:
    uint8_t Execute() override {
        ModifyOperand<Bus, Code>([](uint8_t v) {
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

template <typename Bus>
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

template <typename Bus>
using OpC6 = AluImmediate<Bus, ALU_ADD>;
template <typename Bus>
using OpCE = AluImmediate<Bus, ALU_ADC>;
template <typename Bus>
using OpD6 = AluImmediate<Bus, ALU_SUB>;
template <typename Bus>
using OpDE = AluImmediate<Bus, ALU_SBC>;
template <typename Bus>
using OpE6 = AluImmediate<Bus, ALU_AND>;
template <typename Bus>
using OpEE = AluImmediate<Bus, ALU_XOR>;
template <typename Bus>
using OpF6 = AluImmediate<Bus, ALU_OR>;
template <typename Bus>
using OpFE = AluImmediate<Bus, ALU_CP>;

template <typename Bus>
using Op04 = IncDec8<Bus, 0, false>;
template <typename Bus>
using Op0C = IncDec8<Bus, 1, false>;
template <typename Bus>
using Op14 = IncDec8<Bus, 2, false>;
template <typename Bus>
using Op1C = IncDec8<Bus, 3, false>;
template <typename Bus>
using Op24 = IncDec8<Bus, 4, false>;
template <typename Bus>
using Op2C = IncDec8<Bus, 5, false>;
template <typename Bus>
using Op34 = IncDec8<Bus, 6, false>;
template <typename Bus>
using Op3C = IncDec8<Bus, 7, false>;
template <typename Bus>
using Op05 = IncDec8<Bus, 0, true>;
template <typename Bus>
using Op0D = IncDec8<Bus, 1, true>;
template <typename Bus>
using Op15 = IncDec8<Bus, 2, true>;
template <typename Bus>
using Op1D = IncDec8<Bus, 3, true>;
template <typename Bus>
using Op25 = IncDec8<Bus, 4, true>;
template <typename Bus>
using Op2D = IncDec8<Bus, 5, true>;
template <typename Bus>
using Op35 = IncDec8<Bus, 6, true>;
template <typename Bus>
using Op3D = IncDec8<Bus, 7, true>;

template <typename Bus>
using Op03 = IncDec16<PAIR_BC, false>;
template <typename Bus>
using Op13 = IncDec16<PAIR_DE, false>;
template <typename Bus>
using Op23 = IncDec16<PAIR_HL, false>;
template <typename Bus>
using Op33 = IncDec16<PAIR_SP, false>;
template <typename Bus>
using Op0B = IncDec16<PAIR_BC, true>;
template <typename Bus>
using Op1B = IncDec16<PAIR_DE, true>;
template <typename Bus>
using Op2B = IncDec16<PAIR_HL, true>;
template <typename Bus>
using Op3B = IncDec16<PAIR_SP, true>;

template <typename Bus>
using Op09 = AddHl<PAIR_BC>;
template <typename Bus>
using Op19 = AddHl<PAIR_DE>;
template <typename Bus>
using Op29 = AddHl<PAIR_HL>;
template <typename Bus>
using Op39 = AddHl<PAIR_SP>;

template <typename Bus>
using Op07 = AccumulatorRotate<SHIFT_RLC>;
template <typename Bus>
using Op0F = AccumulatorRotate<SHIFT_RRC>;
template <typename Bus>
using Op17 = AccumulatorRotate<SHIFT_RL>;
template <typename Bus>
using Op1F = AccumulatorRotate<SHIFT_RR>;

template <typename Bus>
using Op27 = Daa<Bus>;
template <typename Bus>
using Op2F = Cpl;
template <typename Bus>
using Op37 = Scf;
template <typename Bus>
using Op3F = Ccf;

template <typename Bus>
using Op80 = AluOperand<Bus, ALU_ADD, 0>;
template <typename Bus>
using Op81 = AluOperand<Bus, ALU_ADD, 1>;
template <typename Bus>
using Op82 = AluOperand<Bus, ALU_ADD, 2>;
template <typename Bus>
using Op83 = AluOperand<Bus, ALU_ADD, 3>;
template <typename Bus>
using Op84 = AluOperand<Bus, ALU_ADD, 4>;
template <typename Bus>
using Op85 = AluOperand<Bus, ALU_ADD, 5>;
template <typename Bus>
using Op86 = AluOperand<Bus, ALU_ADD, 6>;
template <typename Bus>
using Op87 = AluOperand<Bus, ALU_ADD, 7>;
template <typename Bus>
using Op88 = AluOperand<Bus, ALU_ADC, 0>;
template <typename Bus>
using Op89 = AluOperand<Bus, ALU_ADC, 1>;
template <typename Bus>
using Op8A = AluOperand<Bus, ALU_ADC, 2>;
template <typename Bus>
using Op8B = AluOperand<Bus, ALU_ADC, 3>;
template <typename Bus>
using Op8C = AluOperand<Bus, ALU_ADC, 4>;
template <typename Bus>
using Op8D = AluOperand<Bus, ALU_ADC, 5>;
template <typename Bus>
using Op8E = AluOperand<Bus, ALU_ADC, 6>;
template <typename Bus>
using Op8F = AluOperand<Bus, ALU_ADC, 7>;
template <typename Bus>
using Op90 = AluOperand<Bus, ALU_SUB, 0>;
template <typename Bus>
using Op91 = AluOperand<Bus, ALU_SUB, 1>;
template <typename Bus>
using Op92 = AluOperand<Bus, ALU_SUB, 2>;
template <typename Bus>
using Op93 = AluOperand<Bus, ALU_SUB, 3>;
template <typename Bus>
using Op94 = AluOperand<Bus, ALU_SUB, 4>;
template <typename Bus>
using Op95 = AluOperand<Bus, ALU_SUB, 5>;
template <typename Bus>
using Op96 = AluOperand<Bus, ALU_SUB, 6>;
template <typename Bus>
using Op97 = AluOperand<Bus, ALU_SUB, 7>;
template <typename Bus>
using Op98 = AluOperand<Bus, ALU_SBC, 0>;
template <typename Bus>
using Op99 = AluOperand<Bus, ALU_SBC, 1>;
template <typename Bus>
using Op9A = AluOperand<Bus, ALU_SBC, 2>;
template <typename Bus>
using Op9B = AluOperand<Bus, ALU_SBC, 3>;
template <typename Bus>
using Op9C = AluOperand<Bus, ALU_SBC, 4>;
template <typename Bus>
using Op9D = AluOperand<Bus, ALU_SBC, 5>;
template <typename Bus>
using Op9E = AluOperand<Bus, ALU_SBC, 6>;
template <typename Bus>
using Op9F = AluOperand<Bus, ALU_SBC, 7>;
template <typename Bus>
using OpA0 = AluOperand<Bus, ALU_AND, 0>;
template <typename Bus>
using OpA1 = AluOperand<Bus, ALU_AND, 1>;
template <typename Bus>
using OpA2 = AluOperand<Bus, ALU_AND, 2>;
template <typename Bus>
using OpA3 = AluOperand<Bus, ALU_AND, 3>;
template <typename Bus>
using OpA4 = AluOperand<Bus, ALU_AND, 4>;
template <typename Bus>
using OpA5 = AluOperand<Bus, ALU_AND, 5>;
template <typename Bus>
using OpA6 = AluOperand<Bus, ALU_AND, 6>;
template <typename Bus>
using OpA7 = AluOperand<Bus, ALU_AND, 7>;
template <typename Bus>
using OpA8 = AluOperand<Bus, ALU_XOR, 0>;
template <typename Bus>
using OpA9 = AluOperand<Bus, ALU_XOR, 1>;
template <typename Bus>
using OpAA = AluOperand<Bus, ALU_XOR, 2>;
template <typename Bus>
using OpAB = AluOperand<Bus, ALU_XOR, 3>;
template <typename Bus>
using OpAC = AluOperand<Bus, ALU_XOR, 4>;
template <typename Bus>
using OpAD = AluOperand<Bus, ALU_XOR, 5>;
template <typename Bus>
using OpAE = AluOperand<Bus, ALU_XOR, 6>;
template <typename Bus>
using OpAF = AluOperand<Bus, ALU_XOR, 7>;
template <typename Bus>
using OpB0 = AluOperand<Bus, ALU_OR, 0>;
template <typename Bus>
using OpB1 = AluOperand<Bus, ALU_OR, 1>;
template <typename Bus>
using OpB2 = AluOperand<Bus, ALU_OR, 2>;
template <typename Bus>
using OpB3 = AluOperand<Bus, ALU_OR, 3>;
template <typename Bus>
using OpB4 = AluOperand<Bus, ALU_OR, 4>;
template <typename Bus>
using OpB5 = AluOperand<Bus, ALU_OR, 5>;
template <typename Bus>
using OpB6 = AluOperand<Bus, ALU_OR, 6>;
template <typename Bus>
using OpB7 = AluOperand<Bus, ALU_OR, 7>;
template <typename Bus>
using OpB8 = AluOperand<Bus, ALU_CP, 0>;
template <typename Bus>
using OpB9 = AluOperand<Bus, ALU_CP, 1>;
template <typename Bus>
using OpBA = AluOperand<Bus, ALU_CP, 2>;
template <typename Bus>
using OpBB = AluOperand<Bus, ALU_CP, 3>;
template <typename Bus>
using OpBC = AluOperand<Bus, ALU_CP, 4>;
template <typename Bus>
using OpBD = AluOperand<Bus, ALU_CP, 5>;
template <typename Bus>
using OpBE = AluOperand<Bus, ALU_CP, 6>;
template <typename Bus>
using OpBF = AluOperand<Bus, ALU_CP, 7>;
