// The emulation thread's loop.
#pragma once

#include <cstdint>


// Outcome of one pass of the loop.
enum PassResult : uint8_t {
    PASS_STOPPED,    // Running was 0: leave the loop
    PASS_REQUESTED,  // a load, a state or a link partner's byte waits: nothing executed
    PASS_PAUSED,     // Paused: nothing executed
    PASS_EXECUTED,   // one instruction executed
};

// Called once per executing pass, after the interrupt dispatch and before the
// fetch, when set (the headless runner's trace). Null costs one branch per pass.
extern void (*TraceHook)();

// One pass of the loop: Running, a waiting request and Paused are tested in
// that order, and a pass that finds none of them dispatches an interrupt,
// runs one instruction and advances the clocks (AdvanceClocks). A request is
// left to the front door, which serves it and runs on (door/machine_door.h).
PassResult LoopPass();

// Runs passes while `passes` is below `limit`, counting each that executes in
// `passes`, until a pass executes nothing (its result is returned) or a frame
// completes (FramesCompleted changes). Returns PASS_EXECUTED otherwise. The
// front door's frame loop, with the pass inlined.
PassResult RunPassesToFrameEnd(uint64_t limit, uint64_t& passes);

// Tells a paused emulation thread to look at Running, Paused, LoadPending and
// StateRequest again. The window thread calls it after every change it makes
// to them.
void WakeEmulationThread();

struct StateStream;
// The loop's own fields for saved states: the instruction in hand, speed,
// interrupt control and halt.
void WalkLoopState(StateStream& s);
