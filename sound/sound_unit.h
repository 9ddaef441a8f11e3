// The sound unit: four channels, the frame sequencer, power control. It only
// observes register writes and the passing of cycles, and it never changes
// anything a program can read.
#pragma once

#include <cstdint>

#include "sound/sound_state.h"

// The state the console's start-up leaves: powered, NR50 0x77, NR51 0xF3,
// channel 1 enabled at volume 0 with duty 2 and NR12 0xF3, everything else 0.
// The unit is first run up to its clock; the clocks themselves keep counting.
void ResetSound(SoundState& s, bool colourModel);

// Runs the unit from RunClock up to `until` (on RunClock's scale, see SoundNow).
void RunSound(SoundState& s, uint64_t until);

// A program's write to 0xFF10-0xFF3F: runs the unit up to now, then lets the
// write take effect at that moment.
void SoundRegisterWrite(SoundState& s, uint16_t address, uint8_t value);
