// Turning the sound unit's output into samples for a host: band-limited steps
// placed at the exact cycle of every change, a DC-blocking high-pass like the
// console's output capacitor, and a queue of finished int16 frames.
//
// Host side. The Set* functions may be called from any thread at any time; they
// take effect at the next FlushSound, which the emulation thread calls (say once
// per frame). Everything else belongs to the emulation thread. Nothing here is
// part of a saved machine: it is rebuilt from SoundState.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sound/sound_state.h"

// --- Host API ---------------------------------------------------------------

// Output rates a host may choose.
constexpr int SOUND_RATES[] = {8000, 11025, 22050, 44100};
bool IsSoundRate(int rate);

// Synthesis on or off (default off: nothing is synthesised, nothing queued).
void SetSoundEnabled(bool enabled);
// Output rate (one of SOUND_RATES; others are ignored) and channel count.
// A change empties the queue, so every queued frame has the current format.
void SetSoundFormat(int rate, bool stereo);
// Real-time rate control: the output runs `factor` times as many samples per
// emulated second. Clamped to 0.995..1.005.
void SetSoundRateAdjust(double factor);

// Applies the settings, runs the unit up to its clock, and queues every sample
// finished by then. Call on the emulation thread.
void FlushSound(SoundState& s);
// Frames (1 or 2 int16 samples each, left first) waiting to be read.
size_t QueuedSoundFrames();
// Moves up to `maxFrames` queued frames into `out`; returns how many.
size_t ReadSoundFrames(int16_t* out, size_t maxFrames);
// The format the queued frames have (what the last FlushSound applied).
int SoundOutputRate();
bool SoundOutputStereo();
// Drops all pending and queued output and restarts it from the unit's state at
// its RunClock, without a click. For after a saved state was loaded.
void ResetSoundOutput(const SoundState& s);
