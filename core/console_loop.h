// The console model's loop (core/emulation_loop.h picks it by Machine.Model).
// A pass dispatches at most one interrupt and runs one instruction, whose
// every machine cycle the clocked units see as it passes (core/console_clock.h);
// a pass that finds the processor halted, stopped, pausing for a speed switch
// or locked runs one machine cycle instead.
#pragma once

#include <cstdint>

#include "core/emulation_loop.h"

PassResult ConsoleLoopPass();
PassResult RunConsolePassesToFrameEnd(uint64_t limit, uint64_t& passes);

struct StateStream;
// The console loop's own fields for saved states (nothing in the Zolvo model).
void WalkConsoleLoopState(StateStream& s);
