// Loads and stack: 8-bit and 16-bit loads, the accumulator's memory transfers,
// SP transfers and signed additions to SP, PUSH and POP. None of them changes
// the flags except POP AF and the two SP + e additions.
#pragma once

#include "cpu/opcode.h"
#include "cpu/operand_access.h"

// LD d,s for the block 0x40-0x7F (0x76 is HALT, not a load).
template <int D, int S>
class LdRegReg final : public Opcode {
    static_assert(!(D == OPERAND_HL_INDIRECT && S == OPERAND_HL_INDIRECT), "0x76 is HALT");

public:
    uint8_t Execute() override {
        WriteOperand<D>(ReadOperand<S>());
        return (D == OPERAND_HL_INDIRECT || S == OPERAND_HL_INDIRECT) ? 8 : 4;
    }
};

// LD r,n and LD (HL),n: the byte is fetched before anything is stored.
template <int D>
class LdRegImm final : public Opcode {
public:
    uint8_t Execute() override {
        WriteOperand<D>(FetchByte());
        return D == OPERAND_HL_INDIRECT ? 12 : 8;
    }
};

// LD rr,nn.
template <int Pair>
class LdPairImm final : public Opcode {
public:
    uint8_t Execute() override {
        SetPair<Pair>(FetchWord());
        return 12;
    }
};

// Where the accumulator's memory transfers find their address.
constexpr int ACC_AT_BC = 0;        // (BC)
constexpr int ACC_AT_DE = 1;        // (DE)
constexpr int ACC_AT_HL_INC = 2;    // (HL), then HL + 1
constexpr int ACC_AT_HL_DEC = 3;    // (HL), then HL - 1
constexpr int ACC_AT_ADDRESS = 4;   // (a), a fetched
constexpr int ACC_AT_HIGH_IMM = 5;  // (0xFF00 + n), n fetched
constexpr int ACC_AT_HIGH_C = 6;    // (0xFF00 + C)

// LD A,(x) when Store is false, LD (x),A when it is true.
template <int Where, bool Store>
class LdAccMemory final : public Opcode {
    static uint16_t Address() {
        if constexpr (Where == ACC_AT_BC) return GetPair<PAIR_BC>();
        else if constexpr (Where == ACC_AT_DE) return GetPair<PAIR_DE>();
        else if constexpr (Where == ACC_AT_HL_INC || Where == ACC_AT_HL_DEC) return HL();
        else if constexpr (Where == ACC_AT_ADDRESS) return FetchWord();
        else if constexpr (Where == ACC_AT_HIGH_IMM) return uint16_t(0xFF00 | FetchByte());
        else return uint16_t(0xFF00 | Machine.Registers.C);
    }

public:
    // HL moves on before the access: the bus never looks at the registers,
    // and the address is then all that the access needs.
    uint8_t Execute() override {
        uint16_t address = Address();
        if constexpr (Where == ACC_AT_HL_INC) SetHL(uint16_t(address + 1));
        if constexpr (Where == ACC_AT_HL_DEC) SetHL(uint16_t(address - 1));
        if constexpr (Store) WriteByte(address, Machine.Registers.A);
        else Machine.Registers.A = ReadByte(address);
        if constexpr (Where == ACC_AT_ADDRESS) return 16;
        else if constexpr (Where == ACC_AT_HIGH_IMM) return 12;
        else return 8;
    }
};

// LD HL,SP+e (ToHL) and ADD SP,e. Only Z and N are cleared: H and C keep
// whatever the previous instruction left.
template <bool ToHL>
class SpPlusOffset final : public Opcode {
public:
    uint8_t Execute() override {
        int8_t offset = int8_t(FetchByte());
        uint16_t sum = uint16_t(Machine.Registers.SP + offset);
        Machine.Flags &= uint8_t(~(FLAG_Z | FLAG_N));
        if constexpr (ToHL) {
            SetHL(sum);
            return 12;
        } else {
            Machine.Registers.SP = sum;
            return 16;
        }
    }
};

// PUSH rr: high byte first, so the low byte ends at the lower address.
// PUSH AF builds an F byte from the flags for the stack.
template <int Pair>
class Push final : public Opcode {
public:
    uint8_t Execute() override {
        if constexpr (Pair == PAIR_AF) PushWord(uint16_t(Machine.Registers.A << 8 | FlagsToF(Machine.Flags)));
        else PushWord(GetPair<Pair>());
        return 16;
    }
};

// POP rr: low byte first. POP AF replaces the whole flag byte.
template <int Pair>
class Pop final : public Opcode {
public:
    uint8_t Execute() override {
        if constexpr (Pair == PAIR_AF) {
            uint16_t sp = Machine.Registers.SP;
            Machine.Flags = FlagsFromF(ReadByte(sp));
            Machine.Registers.A = ReadByte(uint16_t(sp + 1));
            Machine.Registers.SP = uint16_t(sp + 2);
        } else {
            SetPair<Pair>(PopWord());
        }
        return 12;
    }
};

// LD (a),SP: low byte at a, high byte at a + 1 (wrapping).
class LdAddressSp final : public Opcode {
public:
    uint8_t Execute() override;
};

// LD SP,HL.
class LdSpHl final : public Opcode {
public:
    uint8_t Execute() override;
};

using Op01 = LdPairImm<PAIR_BC>;
using Op11 = LdPairImm<PAIR_DE>;
using Op21 = LdPairImm<PAIR_HL>;
using Op31 = LdPairImm<PAIR_SP>;

using Op02 = LdAccMemory<ACC_AT_BC, true>;
using Op12 = LdAccMemory<ACC_AT_DE, true>;
using Op22 = LdAccMemory<ACC_AT_HL_INC, true>;
using Op32 = LdAccMemory<ACC_AT_HL_DEC, true>;
using Op0A = LdAccMemory<ACC_AT_BC, false>;
using Op1A = LdAccMemory<ACC_AT_DE, false>;
using Op2A = LdAccMemory<ACC_AT_HL_INC, false>;
using Op3A = LdAccMemory<ACC_AT_HL_DEC, false>;
using OpEA = LdAccMemory<ACC_AT_ADDRESS, true>;
using OpFA = LdAccMemory<ACC_AT_ADDRESS, false>;
using OpE0 = LdAccMemory<ACC_AT_HIGH_IMM, true>;
using OpF0 = LdAccMemory<ACC_AT_HIGH_IMM, false>;
using OpE2 = LdAccMemory<ACC_AT_HIGH_C, true>;
using OpF2 = LdAccMemory<ACC_AT_HIGH_C, false>;

using Op06 = LdRegImm<0>;
using Op0E = LdRegImm<1>;
using Op16 = LdRegImm<2>;
using Op1E = LdRegImm<3>;
using Op26 = LdRegImm<4>;
using Op2E = LdRegImm<5>;
using Op36 = LdRegImm<6>;
using Op3E = LdRegImm<7>;

using Op08 = LdAddressSp;
using OpF9 = LdSpHl;
using OpF8 = SpPlusOffset<true>;
using OpE8 = SpPlusOffset<false>;

using OpC5 = Push<PAIR_BC>;
using OpD5 = Push<PAIR_DE>;
using OpE5 = Push<PAIR_HL>;
using OpF5 = Push<PAIR_AF>;
using OpC1 = Pop<PAIR_BC>;
using OpD1 = Pop<PAIR_DE>;
using OpE1 = Pop<PAIR_HL>;
using OpF1 = Pop<PAIR_AF>;

using Op40 = LdRegReg<0, 0>;
using Op41 = LdRegReg<0, 1>;
using Op42 = LdRegReg<0, 2>;
using Op43 = LdRegReg<0, 3>;
using Op44 = LdRegReg<0, 4>;
using Op45 = LdRegReg<0, 5>;
using Op46 = LdRegReg<0, 6>;
using Op47 = LdRegReg<0, 7>;
using Op48 = LdRegReg<1, 0>;
using Op49 = LdRegReg<1, 1>;
using Op4A = LdRegReg<1, 2>;
using Op4B = LdRegReg<1, 3>;
using Op4C = LdRegReg<1, 4>;
using Op4D = LdRegReg<1, 5>;
using Op4E = LdRegReg<1, 6>;
using Op4F = LdRegReg<1, 7>;
using Op50 = LdRegReg<2, 0>;
using Op51 = LdRegReg<2, 1>;
using Op52 = LdRegReg<2, 2>;
using Op53 = LdRegReg<2, 3>;
using Op54 = LdRegReg<2, 4>;
using Op55 = LdRegReg<2, 5>;
using Op56 = LdRegReg<2, 6>;
using Op57 = LdRegReg<2, 7>;
using Op58 = LdRegReg<3, 0>;
using Op59 = LdRegReg<3, 1>;
using Op5A = LdRegReg<3, 2>;
using Op5B = LdRegReg<3, 3>;
using Op5C = LdRegReg<3, 4>;
using Op5D = LdRegReg<3, 5>;
using Op5E = LdRegReg<3, 6>;
using Op5F = LdRegReg<3, 7>;
using Op60 = LdRegReg<4, 0>;
using Op61 = LdRegReg<4, 1>;
using Op62 = LdRegReg<4, 2>;
using Op63 = LdRegReg<4, 3>;
using Op64 = LdRegReg<4, 4>;
using Op65 = LdRegReg<4, 5>;
using Op66 = LdRegReg<4, 6>;
using Op67 = LdRegReg<4, 7>;
using Op68 = LdRegReg<5, 0>;
using Op69 = LdRegReg<5, 1>;
using Op6A = LdRegReg<5, 2>;
using Op6B = LdRegReg<5, 3>;
using Op6C = LdRegReg<5, 4>;
using Op6D = LdRegReg<5, 5>;
using Op6E = LdRegReg<5, 6>;
using Op6F = LdRegReg<5, 7>;
using Op70 = LdRegReg<6, 0>;
using Op71 = LdRegReg<6, 1>;
using Op72 = LdRegReg<6, 2>;
using Op73 = LdRegReg<6, 3>;
using Op74 = LdRegReg<6, 4>;
using Op75 = LdRegReg<6, 5>;
using Op77 = LdRegReg<6, 7>;
using Op78 = LdRegReg<7, 0>;
using Op79 = LdRegReg<7, 1>;
using Op7A = LdRegReg<7, 2>;
using Op7B = LdRegReg<7, 3>;
using Op7C = LdRegReg<7, 4>;
using Op7D = LdRegReg<7, 5>;
using Op7E = LdRegReg<7, 6>;
using Op7F = LdRegReg<7, 7>;
