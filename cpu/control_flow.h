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
template <typename Bus, int Cond>
class JumpRelative final : public Opcode {
public:
    uint8_t Execute() override {
        uint16_t next = uint16_t(Machine.Registers.PC + 1);
        int8_t offset = int8_t(Bus::Read(uint16_t(next - 1)));
        if constexpr (Cond == COND_ALWAYS) {
            Machine.Registers.PC = uint16_t(next + offset);
            return ByModel<Bus>(8, 12);
        } else {
            bool taken = ConditionHolds<Cond>();
            Machine.Registers.PC = uint16_t(next + (taken ? offset : 0));
            return taken ? 12 : 8;
        }
    }
};

// Steps over a jump's or call's operand when the condition fails: the Zolvo
// model without reading it, the console model reading both bytes.
template <typename Bus>
inline void SkipWord() {
    if constexpr (Bus::MODEL == MODEL_ZOLVO) Machine.Registers.PC = uint16_t(Machine.Registers.PC + 2);
    else FetchWord<Bus>();
}

// JP a / JP cc,a.
template <typename Bus, int Cond>
class JumpAbsolute final : public Opcode {
public:
    uint8_t Execute() override {
        if constexpr (Cond == COND_ALWAYS) {
            Machine.Registers.PC = FetchWord<Bus>();
            return ByModel<Bus>(12, 16);
        } else {
            if (!ConditionHolds<Cond>()) {
                SkipWord<Bus>();
                return 12;
            }
            Machine.Registers.PC = FetchWord<Bus>();
            return 16;
        }
    }
};

// CALL a / CALL cc,a: the pushed address is the one after the operand.
template <typename Bus, int Cond>
class Call final : public Opcode {
public:
    uint8_t Execute() override {
        if constexpr (Cond != COND_ALWAYS) {
            if (!ConditionHolds<Cond>()) {
                SkipWord<Bus>();
                return 12;
            }
        }
        uint16_t target = FetchWord<Bus>();
        uint16_t next = Machine.Registers.PC;
        Machine.Registers.PC = target;
        PushWord<Bus>(next);
        return Cond == COND_ALWAYS ? ByModel<Bus>(12, 24) : 24;
    }
};

// RET / RET cc: a return not taken reads nothing. In the console model the
// test of the condition takes a cycle before the pop.
template <typename Bus, int Cond>
class Return final : public Opcode {
public:
    uint8_t Execute() override {
        if constexpr (Cond != COND_ALWAYS) {
            if (!ConditionHolds<Cond>()) return 8;
            Bus::Idle();
        }
        Machine.Registers.PC = PopWord<Bus>();
        return Cond == COND_ALWAYS ? ByModel<Bus>(8, 16) : 20;
    }
};

// RST: pushes the address after the RST and jumps to its vector.
template <typename Bus, uint16_t Vector>
class Restart final : public Opcode {
public:
    uint8_t Execute() override {
        uint16_t next = Machine.Registers.PC;
        Machine.Registers.PC = Vector;
        PushWord<Bus>(next);
        return ByModel<Bus>(32, 16);
    }
};

// An opcode the processor does not define. In the Zolvo model nothing
// happens and no time passes; in the console model the processor locks until
// the next reset. One class per opcode, each its own table entry.
template <typename Bus, uint8_t Code>
class Undefined final : public Opcode {
public:
    uint8_t Execute() override {
        if constexpr (Bus::MODEL == MODEL_ZOLVO) return 0;
        Machine.HaltState = HALT_LOCKED;
        return 4;
    }
};

class Nop final : public Opcode {
public:
    uint8_t Execute() override;
};

template <typename Bus>
class Stop final : public Opcode {
public:
    uint8_t Execute() override;
};

class JumpHl final : public Opcode {
public:
    uint8_t Execute() override;
};

template <typename Bus>
class ReturnFromInterrupt final : public Opcode {
public:
    uint8_t Execute() override;
};

template <typename Bus>
class DisableInterrupts final : public Opcode {
public:
    uint8_t Execute() override;
};

template <typename Bus>
class EnableInterrupts final : public Opcode {
public:
    uint8_t Execute() override;
};

template <typename Bus>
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

template <typename Bus>
using Op00 = Nop;
template <typename Bus>
using Op10 = Stop<Bus>;
template <typename Bus>
using Op76 = Halt<Bus>;
template <typename Bus>
using OpCB = PrefixEntry;
template <typename Bus>
using OpE9 = JumpHl;
template <typename Bus>
using OpD9 = ReturnFromInterrupt<Bus>;
template <typename Bus>
using OpF3 = DisableInterrupts<Bus>;
template <typename Bus>
using OpFB = EnableInterrupts<Bus>;

template <typename Bus>
using Op18 = JumpRelative<Bus, COND_ALWAYS>;
template <typename Bus>
using Op20 = JumpRelative<Bus, COND_NZ>;
template <typename Bus>
using Op28 = JumpRelative<Bus, COND_Z>;
template <typename Bus>
using Op30 = JumpRelative<Bus, COND_NC>;
template <typename Bus>
using Op38 = JumpRelative<Bus, COND_C>;

template <typename Bus>
using OpC3 = JumpAbsolute<Bus, COND_ALWAYS>;
template <typename Bus>
using OpC2 = JumpAbsolute<Bus, COND_NZ>;
template <typename Bus>
using OpCA = JumpAbsolute<Bus, COND_Z>;
template <typename Bus>
using OpD2 = JumpAbsolute<Bus, COND_NC>;
template <typename Bus>
using OpDA = JumpAbsolute<Bus, COND_C>;

template <typename Bus>
using OpCD = Call<Bus, COND_ALWAYS>;
template <typename Bus>
using OpC4 = Call<Bus, COND_NZ>;
template <typename Bus>
using OpCC = Call<Bus, COND_Z>;
template <typename Bus>
using OpD4 = Call<Bus, COND_NC>;
template <typename Bus>
using OpDC = Call<Bus, COND_C>;

template <typename Bus>
using OpC9 = Return<Bus, COND_ALWAYS>;
template <typename Bus>
using OpC0 = Return<Bus, COND_NZ>;
template <typename Bus>
using OpC8 = Return<Bus, COND_Z>;
template <typename Bus>
using OpD0 = Return<Bus, COND_NC>;
template <typename Bus>
using OpD8 = Return<Bus, COND_C>;

template <typename Bus>
using OpC7 = Restart<Bus, 0x00>;
template <typename Bus>
using OpCF = Restart<Bus, 0x08>;
template <typename Bus>
using OpD7 = Restart<Bus, 0x10>;
template <typename Bus>
using OpDF = Restart<Bus, 0x18>;
template <typename Bus>
using OpE7 = Restart<Bus, 0x20>;
template <typename Bus>
using OpEF = Restart<Bus, 0x28>;
template <typename Bus>
using OpF7 = Restart<Bus, 0x30>;
template <typename Bus>
using OpFF = Restart<Bus, 0x38>;

template <typename Bus>
using OpD3 = Undefined<Bus, 0xD3>;
template <typename Bus>
using OpDB = Undefined<Bus, 0xDB>;
template <typename Bus>
using OpDD = Undefined<Bus, 0xDD>;
template <typename Bus>
using OpE3 = Undefined<Bus, 0xE3>;
template <typename Bus>
using OpE4 = Undefined<Bus, 0xE4>;
template <typename Bus>
using OpEB = Undefined<Bus, 0xEB>;
template <typename Bus>
using OpEC = Undefined<Bus, 0xEC>;
template <typename Bus>
using OpED = Undefined<Bus, 0xED>;
template <typename Bus>
using OpF4 = Undefined<Bus, 0xF4>;
template <typename Bus>
using OpFC = Undefined<Bus, 0xFC>;
template <typename Bus>
using OpFD = Undefined<Bus, 0xFD>;
