// Saved machine states: everything needed to continue a running cartridge
// exactly, in a file of our own. Reached through the front door
// (core/machine_door.h).
//
// File layout, every number little-endian:
//
//   offset  size  field
//        0     8  magic "ZOLVOSS\0"
//        8     4  format version (STATE_FORMAT_VERSION)
//       12     4  CRC-32 of the cartridge's ROM image (RomBankCount x 16 KB)
//       16    16  the cartridge's header title (CartTitle, NUL-padded)
//       32    32  display format: bytes per pixel, pitch, red/green/blue
//                 shift, red/green/blue width (eight 32-bit values)
//       64     4  body size in bytes
//       68     n  body: the units' fields, walked in the order of the walker
//                 list (core/save_state.cpp), each at its own width
//     68+n     4  CRC-32 of bytes 0 .. 68+n-1
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr char STATE_MAGIC[8] = {'Z', 'O', 'L', 'V', 'O', 'S', 'S', '\0'};
constexpr uint32_t STATE_FORMAT_VERSION = 1;
constexpr size_t STATE_HEADER_SIZE = 68;

// The running machine as a state file's bytes. Needs a loaded cartridge.
std::vector<uint8_t> SaveStateBytes();

// Takes a state from a file's bytes. Refuses (false, the reason in `why`, the
// machine untouched) a state of another format, version or cartridge, a
// damaged, short or long one, and one whose fields index outside their arrays.
// A taken state shows its picture at once (Platform.ShowLoadedFrame) and marks
// the cartridge RAM changed, so that the battery save follows it.
bool LoadStateBytes(const uint8_t* data, size_t size, std::string* why);

// The same through files. A save replaces the file whole or not at all.
bool SaveStateFile(const char* path, std::string* why);
bool LoadStateFile(const char* path, std::string* why);

// The state slot `slot` (1-4) of a cartridge file: its extension replaced by
// ".ss<slot>", e.g. game.gb -> game.ss1.
std::string StateSlotPath(const std::string& romPath, int slot);
