// What the door's own files share, on the emulation thread unless said
// otherwise. Kept apart so that the load, the requests, the frame run and the
// recordings reach it without reaching each other.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

// The file the running cartridge came from; empty for an image loaded from
// memory, or before the first load. Set through SetRunningCartridge, which
// publishes it to the window thread (RunningCartridgeFile).
extern std::string RunningCartridgePath;
void SetRunningCartridge(const std::string& path);
// The patch the host chose for the running cartridge's load (empty: the one
// beside it, if any), so that a restart in another model loads it the same way.
extern std::string RunningPatchChoice;

// Passes run since the program started, as the run functions count them (a
// step back sets it back): an input recording measures its length in them.
extern uint64_t PassCount;

// The ROM bank count of the running cartridge, for the window thread's check
// of a chosen file: an unknown ROM size code keeps the count of the cartridge
// before, so the check needs it, and reading Machine.RomBankCount there would
// race with a load on the emulation thread.
extern std::atomic<uint32_t> PublishedRomBanks;

// A model as messages name it: "the Zolvo model", "the console model".
std::string ModelInWords(uint8_t model);

// After a load the frames before are gone: the rewind history starts again,
// and the machine sees the live keys (a replay under way ends; a recording
// was ended before the load).
void StartKeysAfresh();
