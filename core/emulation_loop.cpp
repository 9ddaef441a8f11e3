// PLACEHOLDER until the loop lands (PushPC is final).
#include "core/emulation_loop.h"

#include "core/machine_state.h"
#include "memory/address_space.h"

void PushPC() {
    RegisterFile& r = Machine.Registers;
    --r.SP;
    WriteByte(r.SP, uint8_t(r.PC >> 8));
    --r.SP;
    WriteByte(r.SP, uint8_t(r.PC));
}
PassResult EmulationPass() { return PASS_STOPPED; }
int EmulationThread(void*) { return 0; }
