// The active cheat codes (emulation thread). Cheats are not machine state:
// states, rewind and resets leave them as they are; a new cartridge drops
// them.
//
// Game Genie codes cost nothing on the bus: each ROM page a code changes gets
// a patched copy, and the page tables map that copy in place of the ROM's
// page (memory/address_space.h), in every bank where the code applies.
// GameShark codes are written once a frame, by the front door at the frame's
// end (the start of vertical blank, or the end of a frame with the LCD off).
#pragma once

#include <cstdint>
#include <vector>

#include "memory/cheat_codes.h"

// Makes `codes` the active cheats of the running cartridge and maps the pages
// again. An empty list turns every cheat off.
void SetActiveCheats(const std::vector<CheatCode>& codes);

// Turns every cheat off without mapping the pages again: for a cartridge
// load or unload, which maps them afterwards.
void DropCheats();

// The active codes, in the order given.
const std::vector<CheatCode>& ActiveCheats();

// For each 256-byte page of the ROM image, its patched copy or null; null
// itself while no Game Genie code is active.
extern const uint8_t* const* CheatRomPages;

// Writes every active GameShark code's value (once a frame).
void WriteGameSharkCodes();

// Whether any GameShark code is active: the frame's end looks before calling.
extern bool GameSharkActive;
