// Input recordings: a machine state, then every change of the joypad keys the
// machine saw from there on, so that the run can be played again exactly
// (the front door records and replays them: door/machine_door.h).
//
// A change is pinned to the P1 write that first saw it, counted from the
// recording's start (memory/joypad_journal.h): the machine reads the keys
// nowhere else, so the same keys at the same writes give the same run,
// whenever the keyboard or the gamepad delivered them.
//
// File layout, every number little-endian:
//
//   offset  size  field
//        0     8  magic "ZOLVOREC"
//        8     4  format version: 1 for the Zolvo model (RECORDING_FORMAT_VERSION),
//                 2 for the console model (RECORDING_MODEL_FORMAT_VERSION)
//       12    20  the cartridge, as a state file names it (CartridgeIdentity)
//
// Version 1, the Zolvo model's (as every earlier program wrote it):
//
//       32     4  state size s
//       36     s  the machine at the start, as a state file (door/save_state.h)
//
// Version 2, the console model's: the model before the state.
//
//       32     4  the machine model (core/machine_model.h): 1 console, 0 Zolvo
//       36     4  state size s
//       40     s  the machine at the start, as a state file
//
// Then, in both, from the state's end on:
//
//               1  the keys the machine last saw before the start
//               8  number of key changes n
//              9n  the changes: the P1 write that first saw them (8), counted
//                 from the start and each later than the one before, and the
//                 keys then held (1)
//               8  passes run from the start to the end
//               8  hash of the last presented frame at the end (FrameHash)
//               4  CRC-32 of every byte before it
//
// A recording plays only in the model it was made in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/machine_model.h"
#include "memory/joypad_journal.h"

constexpr char RECORDING_MAGIC[8] = {'Z', 'O', 'L', 'V', 'O', 'R', 'E', 'C'};
constexpr uint32_t RECORDING_FORMAT_VERSION = 1;        // the Zolvo model's recordings
constexpr uint32_t RECORDING_MODEL_FORMAT_VERSION = 2;  // recordings that name their model: the console model's

struct InputRecording {
    uint8_t Model = MODEL_ZOLVO;  // the model it was made in
    std::vector<uint8_t> State;  // a state file's bytes
    KeySet StartKeys = 0;
    std::vector<KeySighting> Changes;  // Write counted from the start
    uint64_t Passes = 0;
    uint64_t FrameHash = 0;
};

// The file's bytes, naming the running cartridge.
std::vector<uint8_t> EncodeRecording(const InputRecording& recording);

// Reads a file's bytes. Refuses (false, the reason in `why`) a file of another
// format or version, a damaged, truncated or long one, one of another
// cartridge than the running one or of another machine model than the
// running one's, and changes out of order. The state inside
// is checked when it is loaded.
bool DecodeRecording(const uint8_t* data, size_t size, InputRecording& out, std::string* why);
