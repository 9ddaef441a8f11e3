// Loads and stack: 8-bit and 16-bit loads, the accumulator's memory transfers,
// SP transfers and signed additions to SP, PUSH and POP. None of them changes
// the flags except POP AF and the two SP + e additions.
#pragma once

#include "cpu/opcode.h"
#include "cpu/operand_access.h"

// LD d,s for the block 0x40-0x7F (0x76 is HALT, not a load).
template <typename Bus, int D, int S>
class LdRegReg final : public Opcode {
    static_assert(!(D == OPERAND_HL_INDIRECT && S == OPERAND_HL_INDIRECT), "0x76 is HALT");

public:
    uint8_t Execute() override {
        WriteOperand<Bus, D>(ReadOperand<Bus, S>());
        return (D == OPERAND_HL_INDIRECT || S == OPERAND_HL_INDIRECT) ? 8 : 4;
    }
};

// LD r,n and LD (HL),n: the byte is fetched before anything is stored.
template <typename Bus, int D>
class LdRegImm final : public Opcode {
public:
    uint8_t Execute() override {
        WriteOperand<Bus, D>(FetchByte<Bus>());
        return D == OPERAND_HL_INDIRECT ? 12 : 8;
    }
};

// LD rr,nn.
template <typename Bus, int Pair>
class LdPairImm final : public Opcode {
public:
    uint8_t Execute() override {
        SetPair<Pair>(FetchWord<Bus>());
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
template <typename Bus, int Where, bool Store>
class LdAccMemory final : public Opcode {
    static uint16_t Address() {
        if constexpr (Where == ACC_AT_BC) return GetPair<PAIR_BC>();
        else if constexpr (Where == ACC_AT_DE) return GetPair<PAIR_DE>();
        else if constexpr (Where == ACC_AT_HL_INC || Where == ACC_AT_HL_DEC) return HL();
        else if constexpr (Where == ACC_AT_ADDRESS) return FetchWord<Bus>();
        else if constexpr (Where == ACC_AT_HIGH_IMM) return uint16_t(0xFF00 | FetchByte<Bus>());
        else return uint16_t(0xFF00 | Machine.Registers.C);
    }

public:
    // HL moves on before the access: the bus never looks at the registers,
    // and the address is then all that the access needs.
    uint8_t Execute() override {
        uint16_t address = Address();
        if constexpr (Where == ACC_AT_HL_INC) SetHL(uint16_t(address + 1));
        if constexpr (Where == ACC_AT_HL_DEC) SetHL(uint16_t(address - 1));
        if constexpr (Store) Bus::Write(address, Machine.Registers.A);
        else Machine.Registers.A = Bus::Read(address);
        if constexpr (Where == ACC_AT_ADDRESS) return 16;
        else if constexpr (Where == ACC_AT_HIGH_IMM) return 12;
        else return 8;
    }
};

// LD HL,SP+e (ToHL) and ADD SP,e. Z and N are cleared. In the Zolvo model H
// and C keep whatever the previous instruction left; in the console model
// they come from adding the operand byte, unsigned, to SP's low byte.
template <typename Bus, bool ToHL>
class SpPlusOffset final : public Opcode {
public:
    uint8_t Execute() override {
        uint8_t operand = FetchByte<Bus>();
        int8_t offset = int8_t(operand);
        uint16_t sp = Machine.Registers.SP;
        uint16_t sum = uint16_t(sp + offset);
        if constexpr (Bus::MODEL == MODEL_ZOLVO) {
            Machine.Flags &= uint8_t(~(FLAG_Z | FLAG_N));
        } else {
            unsigned low = (sp & 0xFFu) + operand;
            unsigned half = (sp & 0x0Fu) + (operand & 0x0Fu);
            Machine.Flags = uint8_t((half > 0x0F ? FLAG_H : 0) | (low > 0xFF ? FLAG_C : 0));
        }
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
template <typename Bus, int Pair>
class Push final : public Opcode {
public:
    uint8_t Execute() override {
        if constexpr (Pair == PAIR_AF) PushWord<Bus>(uint16_t(Machine.Registers.A << 8 | FlagsToF(Machine.Flags)));
        else PushWord<Bus>(GetPair<Pair>());
        return 16;
    }
};

// POP rr: low byte first. POP AF replaces the whole flag byte.
template <typename Bus, int Pair>
class Pop final : public Opcode {
public:
    uint8_t Execute() override {
        if constexpr (Pair == PAIR_AF) {
            uint16_t sp = Machine.Registers.SP;
            Machine.Flags = FlagsFromF(Bus::Read(sp));
            Machine.Registers.A = Bus::Read(uint16_t(sp + 1));
            Machine.Registers.SP = uint16_t(sp + 2);
        } else {
            SetPair<Pair>(PopWord<Bus>());
        }
        return 12;
    }
};

// LD (a),SP: low byte at a, high byte at a + 1 (wrapping).
template <typename Bus>
class LdAddressSp final : public Opcode {
public:
    uint8_t Execute() override;
};

// LD SP,HL.
class LdSpHl final : public Opcode {
public:
    uint8_t Execute() override;
};

template <typename Bus>
using Op01 = LdPairImm<Bus, PAIR_BC>;
template <typename Bus>
using Op11 = LdPairImm<Bus, PAIR_DE>;
template <typename Bus>
using Op21 = LdPairImm<Bus, PAIR_HL>;
template <typename Bus>
using Op31 = LdPairImm<Bus, PAIR_SP>;

template <typename Bus>
using Op02 = LdAccMemory<Bus, ACC_AT_BC, true>;
template <typename Bus>
using Op12 = LdAccMemory<Bus, ACC_AT_DE, true>;
template <typename Bus>
using Op22 = LdAccMemory<Bus, ACC_AT_HL_INC, true>;
template <typename Bus>
using Op32 = LdAccMemory<Bus, ACC_AT_HL_DEC, true>;
template <typename Bus>
using Op0A = LdAccMemory<Bus, ACC_AT_BC, false>;
template <typename Bus>
using Op1A = LdAccMemory<Bus, ACC_AT_DE, false>;
template <typename Bus>
using Op2A = LdAccMemory<Bus, ACC_AT_HL_INC, false>;
template <typename Bus>
using Op3A = LdAccMemory<Bus, ACC_AT_HL_DEC, false>;
template <typename Bus>
using OpEA = LdAccMemory<Bus, ACC_AT_ADDRESS, true>;
template <typename Bus>
using OpFA = LdAccMemory<Bus, ACC_AT_ADDRESS, false>;
template <typename Bus>
using OpE0 = LdAccMemory<Bus, ACC_AT_HIGH_IMM, true>;
template <typename Bus>
using OpF0 = LdAccMemory<Bus, ACC_AT_HIGH_IMM, false>;
template <typename Bus>
using OpE2 = LdAccMemory<Bus, ACC_AT_HIGH_C, true>;
template <typename Bus>
using OpF2 = LdAccMemory<Bus, ACC_AT_HIGH_C, false>;

template <typename Bus>
using Op06 = LdRegImm<Bus, 0>;
template <typename Bus>
using Op0E = LdRegImm<Bus, 1>;
template <typename Bus>
using Op16 = LdRegImm<Bus, 2>;
template <typename Bus>
using Op1E = LdRegImm<Bus, 3>;
template <typename Bus>
using Op26 = LdRegImm<Bus, 4>;
template <typename Bus>
using Op2E = LdRegImm<Bus, 5>;
template <typename Bus>
using Op36 = LdRegImm<Bus, 6>;
template <typename Bus>
using Op3E = LdRegImm<Bus, 7>;

template <typename Bus>
using Op08 = LdAddressSp<Bus>;
template <typename Bus>
using OpF9 = LdSpHl;
template <typename Bus>
using OpF8 = SpPlusOffset<Bus, true>;
template <typename Bus>
using OpE8 = SpPlusOffset<Bus, false>;

template <typename Bus>
using OpC5 = Push<Bus, PAIR_BC>;
template <typename Bus>
using OpD5 = Push<Bus, PAIR_DE>;
template <typename Bus>
using OpE5 = Push<Bus, PAIR_HL>;
template <typename Bus>
using OpF5 = Push<Bus, PAIR_AF>;
template <typename Bus>
using OpC1 = Pop<Bus, PAIR_BC>;
template <typename Bus>
using OpD1 = Pop<Bus, PAIR_DE>;
template <typename Bus>
using OpE1 = Pop<Bus, PAIR_HL>;
template <typename Bus>
using OpF1 = Pop<Bus, PAIR_AF>;

template <typename Bus>
using Op40 = LdRegReg<Bus, 0, 0>;
template <typename Bus>
using Op41 = LdRegReg<Bus, 0, 1>;
template <typename Bus>
using Op42 = LdRegReg<Bus, 0, 2>;
template <typename Bus>
using Op43 = LdRegReg<Bus, 0, 3>;
template <typename Bus>
using Op44 = LdRegReg<Bus, 0, 4>;
template <typename Bus>
using Op45 = LdRegReg<Bus, 0, 5>;
template <typename Bus>
using Op46 = LdRegReg<Bus, 0, 6>;
template <typename Bus>
using Op47 = LdRegReg<Bus, 0, 7>;
template <typename Bus>
using Op48 = LdRegReg<Bus, 1, 0>;
template <typename Bus>
using Op49 = LdRegReg<Bus, 1, 1>;
template <typename Bus>
using Op4A = LdRegReg<Bus, 1, 2>;
template <typename Bus>
using Op4B = LdRegReg<Bus, 1, 3>;
template <typename Bus>
using Op4C = LdRegReg<Bus, 1, 4>;
template <typename Bus>
using Op4D = LdRegReg<Bus, 1, 5>;
template <typename Bus>
using Op4E = LdRegReg<Bus, 1, 6>;
template <typename Bus>
using Op4F = LdRegReg<Bus, 1, 7>;
template <typename Bus>
using Op50 = LdRegReg<Bus, 2, 0>;
template <typename Bus>
using Op51 = LdRegReg<Bus, 2, 1>;
template <typename Bus>
using Op52 = LdRegReg<Bus, 2, 2>;
template <typename Bus>
using Op53 = LdRegReg<Bus, 2, 3>;
template <typename Bus>
using Op54 = LdRegReg<Bus, 2, 4>;
template <typename Bus>
using Op55 = LdRegReg<Bus, 2, 5>;
template <typename Bus>
using Op56 = LdRegReg<Bus, 2, 6>;
template <typename Bus>
using Op57 = LdRegReg<Bus, 2, 7>;
template <typename Bus>
using Op58 = LdRegReg<Bus, 3, 0>;
template <typename Bus>
using Op59 = LdRegReg<Bus, 3, 1>;
template <typename Bus>
using Op5A = LdRegReg<Bus, 3, 2>;
template <typename Bus>
using Op5B = LdRegReg<Bus, 3, 3>;
template <typename Bus>
using Op5C = LdRegReg<Bus, 3, 4>;
template <typename Bus>
using Op5D = LdRegReg<Bus, 3, 5>;
template <typename Bus>
using Op5E = LdRegReg<Bus, 3, 6>;
template <typename Bus>
using Op5F = LdRegReg<Bus, 3, 7>;
template <typename Bus>
using Op60 = LdRegReg<Bus, 4, 0>;
template <typename Bus>
using Op61 = LdRegReg<Bus, 4, 1>;
template <typename Bus>
using Op62 = LdRegReg<Bus, 4, 2>;
template <typename Bus>
using Op63 = LdRegReg<Bus, 4, 3>;
template <typename Bus>
using Op64 = LdRegReg<Bus, 4, 4>;
template <typename Bus>
using Op65 = LdRegReg<Bus, 4, 5>;
template <typename Bus>
using Op66 = LdRegReg<Bus, 4, 6>;
template <typename Bus>
using Op67 = LdRegReg<Bus, 4, 7>;
template <typename Bus>
using Op68 = LdRegReg<Bus, 5, 0>;
template <typename Bus>
using Op69 = LdRegReg<Bus, 5, 1>;
template <typename Bus>
using Op6A = LdRegReg<Bus, 5, 2>;
template <typename Bus>
using Op6B = LdRegReg<Bus, 5, 3>;
template <typename Bus>
using Op6C = LdRegReg<Bus, 5, 4>;
template <typename Bus>
using Op6D = LdRegReg<Bus, 5, 5>;
template <typename Bus>
using Op6E = LdRegReg<Bus, 5, 6>;
template <typename Bus>
using Op6F = LdRegReg<Bus, 5, 7>;
template <typename Bus>
using Op70 = LdRegReg<Bus, 6, 0>;
template <typename Bus>
using Op71 = LdRegReg<Bus, 6, 1>;
template <typename Bus>
using Op72 = LdRegReg<Bus, 6, 2>;
template <typename Bus>
using Op73 = LdRegReg<Bus, 6, 3>;
template <typename Bus>
using Op74 = LdRegReg<Bus, 6, 4>;
template <typename Bus>
using Op75 = LdRegReg<Bus, 6, 5>;
template <typename Bus>
using Op77 = LdRegReg<Bus, 6, 7>;
template <typename Bus>
using Op78 = LdRegReg<Bus, 7, 0>;
template <typename Bus>
using Op79 = LdRegReg<Bus, 7, 1>;
template <typename Bus>
using Op7A = LdRegReg<Bus, 7, 2>;
template <typename Bus>
using Op7B = LdRegReg<Bus, 7, 3>;
template <typename Bus>
using Op7C = LdRegReg<Bus, 7, 4>;
template <typename Bus>
using Op7D = LdRegReg<Bus, 7, 5>;
template <typename Bus>
using Op7E = LdRegReg<Bus, 7, 6>;
template <typename Bus>
using Op7F = LdRegReg<Bus, 7, 7>;
