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

// --- The console model ----------------------------------------------------
// P1 reads the keys live. The machine sees the keys through the joypad
// journal, as in the Zolvo model, at each P1 read and write and at the end of
// each frame: a sighting. A sighting that finds a selected line fallen since
// the last one requests the joypad interrupt and ends STOP mode.
void SightJoypadLines();

// A program's read of P1: the select bits as written, the lines as the keys
// are now, bits 7-6 set.
uint8_t ReadJoypadRegisterLive();

// A program's write of P1: only the select bits are taken.
void WriteJoypadRegisterConsole(uint8_t value);

// Whether a key of a group P1 selects is held (STOP tests it).
bool SelectedKeyHeld();

// The lines as last seen, for saved states (nothing in the Zolvo model).
void WalkJoypadLinesState(StateStream& s);

// A saved state keeps, where it always has, the key lines held at the save;
// a load reads them past and keeps the keys held now.
void WalkJoypadState(StateStream& s);
