// The cartridge load for the door's own files. A file is read once per load:
// unpacked, patched and judged where it is asked for (PrepareCartridge), and
// those bytes are the ones installed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "memory/cartridge.h"  // CartridgeKind

// A cartridge file read as it will run.
struct PreparedCartridge {
    std::string Path;  // the file
    std::string Stem;  // its stem (files/cartridge_stem.h): its patch, save and cheat list are named from it
    std::string ChosenPatch;  // the patch the host chose; empty: the one beside it, if any
    std::vector<uint8_t> Image;  // unpacked from an archive, the patch applied
    // What the thread that loads it tells (notes on stderr, a refused patch
    // to Platform.ReportPatchRefused): the window thread never touches Platform.
    std::string PatchNotes, PatchRefusal;
};

// Reads `path` (an archive's cartridge unpacked), applies the patch beside it
// (or `patch` when given), and judges the header of the result as if
// `previous` ran. On refusal returns false with the message in `why`.
bool PrepareCartridge(const char* path, const char* patch, const CartridgeKind& previous, PreparedCartridge& out,
                      std::string* why);

// Emulation thread (or a host's own, before it runs): the load sequence for
// a prepared cartridge, judged again against the running one. False with the
// reason in `why`, the running machine as it was.
bool InstallPrepared(const PreparedCartridge& cartridge, std::string* why);

// Emulation thread: serves the window thread's load request.
void ServeLoadRequest();

// Emulation thread: loads the running cartridge's file again, as a fresh load
// of it does (read, patched, judged, the battery save written first). False
// with the reason in `why`, the running game as it was; also when the running
// cartridge came from memory, not from a file.
bool ReloadRunningCartridge(std::string* why);
