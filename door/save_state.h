// Saved machine states: everything needed to continue a running cartridge
// exactly, in a file of our own. Reached through the front door
// (door/machine_door.h).
//
// File layout, every number little-endian. The header is the same in every
// version up to the body size, and a load checks all of it (and the CRC-32 of
// the whole file) before the body is unpacked:
//
//   offset  size  field
//        0     8  magic "ZOLVOSS\0"
//        8     4  format version: 2 for the Zolvo model (STATE_FORMAT_VERSION),
//                 3 for the console model (STATE_MODEL_FORMAT_VERSION); 1 is
//                 still read
//       12     4  CRC-32 of the cartridge's ROM image (RomBankCount x 16 KB)
//       16    16  the cartridge's header title (CartTitle, NUL-padded)
//       32    32  display format: bytes per pixel, pitch, red/green/blue
//                 shift, red/green/blue width (eight 32-bit values)
//       64     4  body size n in bytes, unpacked
//
// Version 2, written by this program for the Zolvo model:
//
//       68     4  packed size m in bytes
//       72     m  the body as one Zstandard frame that records its size n
//     72+m     4  CRC-32 of bytes 0 .. 72+m-1
//
// Version 3, written by this program for the console model: version 2 with
// the model after the packed size.
//
//       68     4  packed size m in bytes
//       72     4  the machine model (core/machine_model.h): 1 console, 0 Zolvo
//       76     m  the body as one Zstandard frame that records its size n
//     76+m     4  CRC-32 of bytes 0 .. 76+m-1
//
// Version 1, written by earlier programs, the body as it is:
//
//       68     n  the body
//     68+n     4  CRC-32 of bytes 0 .. 68+n-1
//
// Versions 1 and 2 are Zolvo-model states: the Zolvo model's files are what
// they always were, byte for byte. A state loads only into the model it was
// saved in.
//
// The body is the same in every version: the units' fields, walked in the order of the
// walker list (door/save_state.cpp), each at its own width. It is unpacked in
// one step into a buffer of the size this program expects, so a damaged or
// hostile frame cannot make the load write or allocate more than that.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr char STATE_MAGIC[8] = {'Z', 'O', 'L', 'V', 'O', 'S', 'S', '\0'};
// How a refusal of a state saved in the other machine model begins, so that a
// host can tell it from the other refusals (the headless runner's exit code 2).
constexpr char OTHER_MODEL_REFUSAL[] = "The state was saved in ";

constexpr uint32_t STATE_FORMAT_VERSION = 2;        // the Zolvo model's states
constexpr uint32_t STATE_MODEL_FORMAT_VERSION = 3;  // states that name their model: the console model's
constexpr size_t STATE_HEADER_SIZE = 72;     // version 2: up to the packed size
constexpr size_t STATE_V3_HEADER_SIZE = 76;  // version 3: up to the model
constexpr size_t STATE_V1_HEADER_SIZE = 68;  // version 1: up to the body size

// The running machine as a state file's bytes (version 2 in the Zolvo model,
// 3 in the console model). Needs a loaded
// cartridge. The same machine always gives the same bytes. Empty only if the
// compressor cannot get the memory it needs.
std::vector<uint8_t> SaveStateBytes();

// The running machine's body, unpacked, as a state file carries it: replaces
// `out`'s contents (keeping its capacity). Two machines with the same body are
// the same machine as far as a state can tell.
void SaveStateBody(std::vector<uint8_t>& out);

// Takes a state from a file's bytes, of version 1, 2 or 3. Refuses (false, the
// reason in `why`, the machine untouched) a state of another format, version,
// cartridge or machine model, a damaged, short or long one, one whose body does not unpack
// to its size, and one whose fields index outside their arrays.
// A taken state shows its picture at once (Platform.ShowLoadedFrame) and marks
// the cartridge RAM changed, so that the battery save follows it.
bool LoadStateBytes(const uint8_t* data, size_t size, std::string* why);

// Takes the running machine's body as SaveStateBody gave it (of this program,
// unpacked: rewind keeps its own). Its fields are checked as a file's are;
// otherwise the same as LoadStateBytes.
bool LoadStateBody(const uint8_t* body, size_t size, std::string* why);

// The same through files. A save replaces the file whole or not at all.
bool SaveStateFile(const char* path, std::string* why);
bool LoadStateFile(const char* path, std::string* why);

// The running cartridge as a state file names it (offset 12: the ROM image's
// CRC-32, then the header title): input recordings name it the same way.
constexpr size_t CARTRIDGE_IDENTITY_SIZE = 20;
void CartridgeIdentity(uint8_t* out);

// The state slot `slot` (1-4) of a cartridge file: its stem
// (files/cartridge_stem.h) and ".ss<slot>", e.g. game.gb -> game.ss1.
std::string StateSlotPath(const std::string& romPath, int slot);
