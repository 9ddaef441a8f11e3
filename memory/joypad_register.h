// The joypad register, P1. A program selects the directions or the buttons by
// writing P1, and the lines of the selected keys are sampled at that write;
// P1 reads back that byte until the next write.
//
// The keys the player holds (Machine.JoypadKeys) are the host's: only the
// host writes them (the front door's SetJoypadKey). The machine reads them
// through the joypad journal (memory/joypad_journal.h), which is also what
// recordings and rewind replay, so nothing of the machine's own state ever
// stands for a key held.
#pragma once

#include <cstdint>

struct StateStream;

// A program's write of P1: replaces `value` with the byte P1 then reads.
void WriteJoypadRegister(uint8_t& value);

// A program's read of P1 in the console model: the selected lines as the
// keys are now, through the joypad journal (a read is a sighting too).
uint8_t ReadJoypadRegisterLive();

// A saved state keeps, where it always has, the key lines held at the save;
// a load reads them past and keeps the keys held now.
void WalkJoypadState(StateStream& s);
