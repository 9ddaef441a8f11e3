/*
 * Serves each P1 write its keys and counts the write; recording keeps only changes, and replaying
 * serves the kept sightings by write number.
 */
#include "memory/joypad_journal.h"

#include "core/machine_state.h"

JoypadJournal Journal;

KeySet LiveKeys() {
    KeySet keys = 0;
    for (int key = 0; key < 8; ++key)
        if (Machine.JoypadKeys[key].load(std::memory_order_relaxed) == 0) keys |= KeySet(1u << key);
    return keys;
}

KeySet KeysForP1Write() {
    JoypadJournal& j = Journal;
    uint64_t write = j.Writes++;
    if (j.Mode == JOURNAL_REPLAYING) {
        while (j.Next < j.Sightings.size() && j.Sightings[j.Next].Write <= write) j.Keys = j.Sightings[j.Next++].Keys;
        return j.Keys;
    }
    KeySet keys = LiveKeys();
    if (j.Mode == JOURNAL_RECORDING && keys != j.Keys) {
        j.Sightings.push_back({write, keys});
        j.Keys = keys;
    }
    return keys;
}
