// The joypad register, P1. A program selects the directions or the buttons by
// writing P1, and the lines of the selected keys are sampled at that write;
// P1 reads back that byte until the next write.
#pragma once

#include <cstdint>

struct StateStream;

// A program's write of P1: replaces `value` with the byte P1 then reads.
void WriteJoypadRegister(uint8_t& value);

// The key lines, for saved states.
void WalkJoypadState(StateStream& s);
