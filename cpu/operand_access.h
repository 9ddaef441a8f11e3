// Operand access shared by every instruction family: operand fetch at PC, the
// 8-bit register codes of the opcode encodings, register pairs, conditions and
// the stack. Everything is resolved at compile time from template parameters,
// so an instruction body compiles down to direct field and bus accesses.
#pragma once

#include <cstdint>

#include "core/machine_state.h"
#include "cpu/model_bus.h"
#include "memory/address_space.h"

// 8-bit operand codes of the encodings: 0 B, 1 C, 2 D, 3 E, 4 H, 5 L, 6 (HL), 7 A.
constexpr int OPERAND_HL_INDIRECT = 6;

// Register pair codes: 0 BC, 1 DE, 2 HL, 3 SP (or AF for PUSH and POP).
constexpr int PAIR_BC = 0;
constexpr int PAIR_DE = 1;
constexpr int PAIR_HL = 2;
constexpr int PAIR_SP = 3;
constexpr int PAIR_AF = 3;

// Jump conditions, numbered as in bits 3-4 of the conditional opcodes.
constexpr int COND_NZ = 0;
constexpr int COND_Z = 1;
constexpr int COND_NC = 2;
constexpr int COND_C = 3;
constexpr int COND_ALWAYS = 4;

// The register file stores A first, so the encoding order B..L,A has to be
// mapped field by field rather than by offset.
template <int Code>
inline uint8_t& Reg() {
    static_assert(Code >= 0 && Code <= 7 && Code != OPERAND_HL_INDIRECT, "not a register code");
    RegisterFile& r = Machine.Registers;
    if constexpr (Code == 0) return r.B;
    else if constexpr (Code == 1) return r.C;
    else if constexpr (Code == 2) return r.D;
    else if constexpr (Code == 3) return r.E;
    else if constexpr (Code == 4) return r.H;
    else if constexpr (Code == 5) return r.L;
    else return r.A;
}

inline uint16_t HL() { return uint16_t(Machine.Registers.H << 8 | Machine.Registers.L); }

inline void SetHL(uint16_t value) {
    Machine.Registers.H = uint8_t(value >> 8);
    Machine.Registers.L = uint8_t(value);
}

// Value of a BC/DE/HL/SP pair.
template <int Pair>
inline uint16_t GetPair() {
    RegisterFile& r = Machine.Registers;
    if constexpr (Pair == PAIR_BC) return uint16_t(r.B << 8 | r.C);
    else if constexpr (Pair == PAIR_DE) return uint16_t(r.D << 8 | r.E);
    else if constexpr (Pair == PAIR_HL) return uint16_t(r.H << 8 | r.L);
    else return r.SP;
}

template <int Pair>
inline void SetPair(uint16_t value) {
    RegisterFile& r = Machine.Registers;
    if constexpr (Pair == PAIR_BC) {
        r.B = uint8_t(value >> 8);
        r.C = uint8_t(value);
    } else if constexpr (Pair == PAIR_DE) {
        r.D = uint8_t(value >> 8);
        r.E = uint8_t(value);
    } else if constexpr (Pair == PAIR_HL) {
        r.H = uint8_t(value >> 8);
        r.L = uint8_t(value);
    } else {
        r.SP = value;
    }
}

// Every access below goes through the bus of the machine model (cpu/
// model_bus.h), whose accesses in the console model each take a machine cycle.

// Reads the byte at PC and steps PC past it (PC is 16 bits, so it wraps).
// Nothing on the bus looks at the processor's registers, so PC is stored
// after the read, where the compiler can merge it with a later change of PC.
template <typename Bus>
inline uint8_t FetchByte() {
    uint16_t pc = Machine.Registers.PC;
    uint8_t value = Bus::Read(pc);
    Machine.Registers.PC = uint16_t(pc + 1);
    return value;
}

// A 16-bit operand: low byte first.
template <typename Bus>
inline uint16_t FetchWord() {
    uint16_t pc = Machine.Registers.PC;
    uint8_t low = Bus::Read(pc);
    uint8_t high = Bus::Read(uint16_t(pc + 1));
    Machine.Registers.PC = uint16_t(pc + 2);
    return uint16_t(high << 8 | low);
}

// Reads an 8-bit operand; (HL) goes through the bus.
template <typename Bus, int Code>
inline uint8_t ReadOperand() {
    if constexpr (Code == OPERAND_HL_INDIRECT) return Bus::Read(HL());
    else return Reg<Code>();
}

template <typename Bus, int Code>
inline void WriteOperand(uint8_t value) {
    if constexpr (Code == OPERAND_HL_INDIRECT) Bus::Write(HL(), value);
    else Reg<Code>() = value;
}

// Read-modify-write of an 8-bit operand: (HL) is read once and written once at
// the address formed before the read, even when the value does not change, so
// the write side effects of that location always happen.
template <typename Bus, int Code, typename Change>
inline void ModifyOperand(Change change) {
    if constexpr (Code == OPERAND_HL_INDIRECT) {
        uint16_t address = HL();
        Bus::Write(address, change(Bus::Read(address)));
    } else {
        uint8_t& reg = Reg<Code>();
        reg = change(reg);
    }
}

template <int Cond>
inline bool ConditionHolds() {
    uint8_t flags = Machine.Flags;
    if constexpr (Cond == COND_NZ) return !(flags & FLAG_Z);
    else if constexpr (Cond == COND_Z) return (flags & FLAG_Z) != 0;
    else if constexpr (Cond == COND_NC) return !(flags & FLAG_C);
    else if constexpr (Cond == COND_C) return (flags & FLAG_C) != 0;
    else return true;
}

// Stack: a pop reads the low byte first and then increases SP, which is
// stored once.
template <typename Bus>
inline uint16_t PopWord() {
    uint16_t sp = Machine.Registers.SP;
    uint8_t low = Bus::Read(sp);
    uint8_t high = Bus::Read(uint16_t(sp + 1));
    Machine.Registers.SP = uint16_t(sp + 2);
    return uint16_t(high << 8 | low);
}

// A push: the Zolvo model's PushWord (memory/address_space.h); in the console
// model an internal cycle comes first, as SP steps down, then the high byte is
// written at SP - 1 and the low byte at SP - 2, a cycle each.
template <typename Bus>
inline void PushWord(uint16_t value) {
    if constexpr (Bus::MODEL == MODEL_ZOLVO) {
        ::PushWord(value);
    } else {
        Bus::Idle();
        uint16_t sp = Machine.Registers.SP;
        Bus::Write(uint16_t(sp - 1), uint8_t(value >> 8));
        Bus::Write(uint16_t(sp - 2), uint8_t(value));
        Machine.Registers.SP = uint16_t(sp - 2);
    }
}

// The carry flag as 0 or 1 (FLAG_C is bit 0 of the flag byte).
static_assert(FLAG_C == 0x01, "CarryIn relies on the carry being bit 0");
inline uint8_t CarryIn() { return Machine.Flags & FLAG_C; }
