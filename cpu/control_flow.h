// Control flow and processor control: jumps, calls, returns, restarts, the
// interrupt switches, HALT and STOP, the prefix entry and the undefined
// opcodes. None of them changes the flags. DI, EI, RETI, HALT and STOP only
// set the fields that the emulation loop acts on between instructions.
#pragma once

#include "cpu/opcode.h"
#include "cpu/operand_access.h"
#include "memory/address_space.h"

// JR e / JR cc,e: the displacement is always read, then added to the address
// of the byte after the instruction. PC is stored once.
template <int Cond>
class JumpRelative final : public Opcode {
public:
    uint8_t Execute() override {
        uint16_t next = uint16_t(Machine.Registers.PC + 1);
        int8_t offset = int8_t(ReadByte(uint16_t(next - 1)));
        if constexpr (Cond == COND_ALWAYS) {
            Machine.Registers.PC = uint16_t(next + offset);
            return 8;
        } else {
            bool taken = ConditionHolds<Cond>();
            Machine.Registers.PC = uint16_t(next + (taken ? offset : 0));
            return taken ? 12 : 8;
        }
    }
};

// JP a / JP cc,a: a jump not taken steps over its operand without reading it.
template <int Cond>
class JumpAbsolute final : public Opcode {
public:
    uint8_t Execute() override {
        if constexpr (Cond == COND_ALWAYS) {
            Machine.Registers.PC = FetchWord();
            return 12;
        } else {
            if (!ConditionHolds<Cond>()) {
                Machine.Registers.PC = uint16_t(Machine.Registers.PC + 2);
                return 12;
            }
            Machine.Registers.PC = FetchWord();
            return 16;
        }
    }
};

// CALL a / CALL cc,a: the pushed address is the one after the operand.
template <int Cond>
class Call final : public Opcode {
public:
    uint8_t Execute() override {
        if constexpr (Cond != COND_ALWAYS) {
            if (!ConditionHolds<Cond>()) {
                Machine.Registers.PC = uint16_t(Machine.Registers.PC + 2);
                return 12;
            }
        }
        uint16_t target = FetchWord();
        uint16_t next = Machine.Registers.PC;
        Machine.Registers.PC = target;
        PushWord(next);
        return Cond == COND_ALWAYS ? 12 : 24;
    }
};

// RET / RET cc: a return not taken reads nothing.
template <int Cond>
class Return final : public Opcode {
public:
    uint8_t Execute() override {
        if constexpr (Cond != COND_ALWAYS) {
            if (!ConditionHolds<Cond>()) return 8;
        }
        Machine.Registers.PC = PopWord();
        return Cond == COND_ALWAYS ? 8 : 20;
    }
};

// RST: pushes the address after the RST and jumps to its vector.
template <uint16_t Vector>
class Restart final : public Opcode {
public:
    uint8_t Execute() override {
        uint16_t next = Machine.Registers.PC;
        Machine.Registers.PC = Vector;
        PushWord(next);
        return 32;
    }
};

// An opcode the processor does not define: nothing happens, no time passes.
// One class per opcode, each its own table entry.
template <uint8_t Code>
class Undefined final : public Opcode {
public:
    uint8_t Execute() override { return 0; }
};

class Nop final : public Opcode {
public:
    uint8_t Execute() override;
};

class Stop final : public Opcode {
public:
    uint8_t Execute() override;
};

class JumpHl final : public Opcode {
public:
    uint8_t Execute() override;
};

class ReturnFromInterrupt final : public Opcode {
public:
    uint8_t Execute() override;
};

class DisableInterrupts final : public Opcode {
public:
    uint8_t Execute() override;
};

class EnableInterrupts final : public Opcode {
public:
    uint8_t Execute() override;
};

class Halt final : public Opcode {
public:
    uint8_t Execute() override;
};

// The 0xCB entry: the loop dispatches 256 + the next byte instead, so this
// one only exists to fill its slot.
class PrefixEntry final : public Opcode {
public:
    uint8_t Execute() override;
};

using Op00 = Nop;
using Op10 = Stop;
using Op76 = Halt;
using OpCB = PrefixEntry;
using OpE9 = JumpHl;
using OpD9 = ReturnFromInterrupt;
using OpF3 = DisableInterrupts;
using OpFB = EnableInterrupts;

using Op18 = JumpRelative<COND_ALWAYS>;
using Op20 = JumpRelative<COND_NZ>;
using Op28 = JumpRelative<COND_Z>;
using Op30 = JumpRelative<COND_NC>;
using Op38 = JumpRelative<COND_C>;

using OpC3 = JumpAbsolute<COND_ALWAYS>;
using OpC2 = JumpAbsolute<COND_NZ>;
using OpCA = JumpAbsolute<COND_Z>;
using OpD2 = JumpAbsolute<COND_NC>;
using OpDA = JumpAbsolute<COND_C>;

using OpCD = Call<COND_ALWAYS>;
using OpC4 = Call<COND_NZ>;
using OpCC = Call<COND_Z>;
using OpD4 = Call<COND_NC>;
using OpDC = Call<COND_C>;

using OpC9 = Return<COND_ALWAYS>;
using OpC0 = Return<COND_NZ>;
using OpC8 = Return<COND_Z>;
using OpD0 = Return<COND_NC>;
using OpD8 = Return<COND_C>;

using OpC7 = Restart<0x00>;
using OpCF = Restart<0x08>;
using OpD7 = Restart<0x10>;
using OpDF = Restart<0x18>;
using OpE7 = Restart<0x20>;
using OpEF = Restart<0x28>;
using OpF7 = Restart<0x30>;
using OpFF = Restart<0x38>;

using OpD3 = Undefined<0xD3>;
using OpDB = Undefined<0xDB>;
using OpDD = Undefined<0xDD>;
using OpE3 = Undefined<0xE3>;
using OpE4 = Undefined<0xE4>;
using OpEB = Undefined<0xEB>;
using OpEC = Undefined<0xEC>;
using OpED = Undefined<0xED>;
using OpF4 = Undefined<0xF4>;
using OpFC = Undefined<0xFC>;
using OpFD = Undefined<0xFD>;
