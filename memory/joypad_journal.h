// The joypad keys as the machine saw them. A program sees the keys only when
// it writes P1 (the register is composed from them at that moment), so the
// keys of those writes, counted from a start, tell exactly what a run of the
// machine saw, however the keys reached it. Recording keeps each change with
// the number of the write that first saw it; replaying serves those keys to
// the same writes again, whatever the live keys are. Rewind and input
// recordings are built on it (door/machine_door.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Keys as a byte: bit i set while key i (KEY_DOWN ... KEY_B) is held.
using KeySet = uint8_t;

struct KeySighting {
    uint64_t Write;  // P1 writes before this one since the journal started
    KeySet Keys;
};

enum JournalMode : uint8_t {
    JOURNAL_LIVE,       // the live keys, not kept
    JOURNAL_RECORDING,  // the live keys, every change kept
    JOURNAL_REPLAYING,  // the kept keys, served to the same writes
};

// No recording holds sightings (JoypadJournal::KeepFrom).
constexpr uint64_t KEEP_NONE = UINT64_MAX;

struct JoypadJournal {
    JournalMode Mode = JOURNAL_LIVE;
    uint64_t Writes = 0;  // P1 writes since the journal started
    std::vector<KeySighting> Sightings;
    uint64_t Base = 0;  // the number of Sightings.front(), counted from the start
    size_t Next = 0;    // replaying: the index of the next sighting to serve
    KeySet Keys = 0;    // the keys last seen (recording) or served (replaying)
    // An input recording's first sighting: those from it on are never dropped
    // to save memory, and the journal is not started afresh while it is held.
    uint64_t KeepFrom = KEEP_NONE;
};

// The one journal, of the emulation thread (between runs, the host's).
extern JoypadJournal Journal;

// The live keys (Machine.JoypadKeys) as a set.
KeySet LiveKeys();

// The keys the current P1 write sees, by the journal's mode; counts the write.
KeySet KeysForP1Write();
