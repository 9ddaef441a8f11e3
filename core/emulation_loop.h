// The emulation thread's loop.
#pragma once

#include <cstdint>

// Pushes PC, high byte first, through WriteByte.
void PushPC();

// Outcome of one pass of the loop.
enum PassResult : uint8_t {
    PASS_STOPPED,   // Running was 0: leave the loop
    PASS_PAUSED,    // Paused: nothing executed (a load may have been served)
    PASS_EXECUTED,  // one instruction executed
};

// Called once per executing pass, after the interrupt dispatch and before the
// fetch, when set (the headless runner's trace). Null costs one branch per pass.
extern void (*TraceHook)();

// One pass of the loop, steps 1-20.
PassResult EmulationPass();

// Tells a paused emulation thread to look at Running, Paused and LoadPending
// again. The window thread calls it after every change it makes to them.
void WakeEmulationThread();

// The thread's entry: loops over EmulationPass while Running is nonzero.
int EmulationThread(void* unused);
