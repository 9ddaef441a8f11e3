// The sound unit: four channels, the frame sequencer, power control. It only
// observes register writes and the passing of cycles, and it never changes
// anything a program can read.
#pragma once

#include <cstdint>

#include "sound/sound_state.h"

// Whoever turns the unit's output into samples (sound_output.cpp, which sits
// above the unit and runs it) hears every change through these. All null while
// nobody listens; then the unit skips the handing over and steps in one go.
struct SoundListener {
    // Channel c's level or DAC changed at cycle `time`.
    void (*ChannelChanged)(const SoundState& s, int c, uint64_t time);
    // NR50 or NR51 changed at cycle `time`.
    void (*MixChanged)(const SoundState& s, uint64_t time);
    // The unit has run up to RunClock.
    void (*Ran)(const SoundState& s);
};
extern SoundListener SoundHearer;

// The state the console's start-up leaves: powered, NR50 0x77, NR51 0xF3,
// channel 1 enabled at volume 0 with duty 2 and NR12 0xF3, everything else 0.
// The unit is first run up to its clock; the clocks themselves keep counting.
void ResetSound(SoundState& s, bool colourModel);

// Runs the unit from RunClock up to `until` (on RunClock's scale, see SoundNow).
void RunSound(SoundState& s, uint64_t until);

// A program's write to 0xFF10-0xFF3F: runs the unit up to now, then lets the
// write take effect at that moment.
void SoundRegisterWrite(SoundState& s, uint16_t address, uint8_t value);
