// The control instructions that have no family of their own.
#include "cpu/control_flow.h"

uint8_t Nop::Execute() { return 4; }

uint8_t JumpHl::Execute() {
    Machine.Registers.PC = HL();
    return 4;
}

uint8_t PrefixEntry::Execute() { return 0; }

// STOP only raises the request, which the loop serves after the instruction.
// The Zolvo model's STOP steps over the byte after it without reading it; the
// console model's loop decides, by the keys and the speed switch, whether
// STOP was one byte or two.
template <typename Bus>
uint8_t Stop<Bus>::Execute() {
    Machine.StopRequest = 1;
    if constexpr (Bus::MODEL == MODEL_ZOLVO) {
        Machine.Registers.PC = uint16_t(Machine.Registers.PC + 1);
        return 10;
    }
    return 4;
}

// The Zolvo model: interrupts come back on with the same delay as after EI;
// a pending disable is left as it is. The console model: at once.
template <typename Bus>
uint8_t ReturnFromInterrupt<Bus>::Execute() {
    Machine.Registers.PC = PopWord<Bus>();
    if constexpr (Bus::MODEL == MODEL_ZOLVO) {
        Machine.EiDelay = 2;
        return 8;
    }
    Machine.ImeEnabled = 1;
    Machine.EiDelay = 0;
    return 16;
}

// The Zolvo model: DI and EI each cancel the other's pending change, and DI
// acts after the next instruction. The console model: DI acts at once and
// cancels a pending EI.
template <typename Bus>
uint8_t DisableInterrupts<Bus>::Execute() {
    Machine.EiDelay = 0;
    if constexpr (Bus::MODEL == MODEL_ZOLVO) Machine.DiDelay = 2;
    else Machine.ImeEnabled = 0;
    return 4;
}

// Interrupts come on after the next instruction. In the console model an EI
// while one is already pending keeps the first one's moment (the loop steps
// EiDelay down after each instruction).
template <typename Bus>
uint8_t EnableInterrupts<Bus>::Execute() {
    if constexpr (Bus::MODEL == MODEL_ZOLVO) {
        Machine.DiDelay = 0;
        Machine.EiDelay = 2;
    } else if (Machine.EiDelay == 0 && !Machine.ImeEnabled) {
        Machine.EiDelay = 2;
    }
    return 4;
}

// The Zolvo model: with interrupts enabled the loop keeps re-running HALT
// until one is taken; with them disabled it only makes the loop read the next
// byte twice. The console model: HALT waits for IE & IF whatever IME is; with
// IME clear and an interrupt already pending it does not wait, and the next
// fetch reads its byte twice; with IME set and one pending, the dispatch
// comes at once.
template <typename Bus>
uint8_t Halt<Bus>::Execute() {
    if constexpr (Bus::MODEL == MODEL_ZOLVO) {
        Machine.HaltState = Machine.ImeEnabled ? HALT_WAITING : HALT_BUG;
    } else {
        bool pending = (Machine.MemoryImage[REG_IE] & Machine.MemoryImage[REG_IF] & 0x1F) != 0;
        if (!pending) Machine.HaltState = HALT_WAITING;
        else if (!Machine.ImeEnabled) Machine.HaltState = HALT_BUG;
    }
    return 4;
}

template class Stop<ZolvoBus>;
template class Stop<ConsoleBus>;
template class ReturnFromInterrupt<ZolvoBus>;
template class ReturnFromInterrupt<ConsoleBus>;
template class DisableInterrupts<ZolvoBus>;
template class DisableInterrupts<ConsoleBus>;
template class EnableInterrupts<ZolvoBus>;
template class EnableInterrupts<ConsoleBus>;
template class Halt<ZolvoBus>;
template class Halt<ConsoleBus>;
