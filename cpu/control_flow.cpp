// The control instructions that have no family of their own.
#include "cpu/control_flow.h"


uint8_t Nop::Execute() { return 4; }

// STOP only raises the request (the loop switches speed if KEY1 asks for it)
// and steps over the byte after it without reading it.
uint8_t Stop::Execute() {
    Machine.StopRequest = 1;
    Machine.Registers.PC = uint16_t(Machine.Registers.PC + 1);
    return 10;
}

uint8_t JumpHl::Execute() {
    Machine.Registers.PC = HL();
    return 4;
}

// Interrupts come back on with the same delay as after EI; a pending disable
// is left as it is.
uint8_t ReturnFromInterrupt::Execute() {
    Machine.Registers.PC = PopWord();
    Machine.EiDelay = 2;
    return 8;
}

// DI and EI each cancel the other's pending change.
uint8_t DisableInterrupts::Execute() {
    Machine.EiDelay = 0;
    Machine.DiDelay = 2;
    return 4;
}

uint8_t EnableInterrupts::Execute() {
    Machine.DiDelay = 0;
    Machine.EiDelay = 2;
    return 4;
}

// With interrupts enabled the loop keeps re-running HALT until one is taken;
// with them disabled it only makes the loop read the next byte twice.
uint8_t Halt::Execute() {
    Machine.HaltState = Machine.ImeEnabled ? 1 : 2;
    return 4;
}

uint8_t PrefixEntry::Execute() { return 0; }
