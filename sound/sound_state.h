// The sound unit's whole emulated state: one plain record, held in the machine
// record and walked field by field when the machine is saved. The synthesis
// buffers that turn it into samples live elsewhere (output/sound_output.h) and
// are rebuilt from this record, so they are never saved.
#pragma once

#include <cstdint>

// Offsets into SoundState::Registers (address - 0xFF10).
constexpr int NR10 = 0x00, NR11 = 0x01, NR12 = 0x02, NR13 = 0x03, NR14 = 0x04;
constexpr int NR21 = 0x06, NR22 = 0x07, NR23 = 0x08, NR24 = 0x09;
constexpr int NR30 = 0x0A, NR31 = 0x0B, NR32 = 0x0C, NR33 = 0x0D, NR34 = 0x0E;
constexpr int NR41 = 0x10, NR42 = 0x11, NR43 = 0x12, NR44 = 0x13;
constexpr int NR50 = 0x14, NR51 = 0x15, NR52 = 0x16;
constexpr int WAVE_RAM = 0x20;  // 16 bytes

constexpr uint32_t SEQUENCER_PERIOD = 8192;  // cycles per frame-sequencer step (512 Hz)

// One channel. The pulse, wave and noise generators share the record; each
// uses the fields that apply to it.
struct SoundChannel {
    uint8_t Enabled = 0;          // the generator runs (what the status bit would show)
    uint8_t DacOn = 0;
    uint8_t LengthEnable = 0;
    uint16_t Length = 0;          // length counter, 0..64 (wave: 0..256)
    uint32_t Timer = 0;           // cycles until the next waveform step, 1..period
    uint8_t Position = 0;         // duty step 0-7 or wave sample 0-31
    uint8_t Volume = 0;           // envelope volume 0-15
    uint8_t EnvelopeTimer = 0;    // 64 Hz ticks until the next envelope step
    uint8_t EnvelopeRunning = 0;
    uint8_t SampleBuffer = 0;     // wave: the sample read last
    uint16_t Lfsr = 0;            // noise: the shift register
    uint8_t Level = 0;            // digital output now, 0-15 (0 while disabled)
};

// Channel 1's frequency sweep.
struct SoundSweep {
    uint16_t Shadow = 0;
    uint8_t Timer = 0;  // 128 Hz ticks until the next iteration
    uint8_t Enabled = 0;
    uint8_t NegateUsed = 0;
};

struct SoundState {
    // Cycles (normal-speed units) counted by the emulation loop, and how far the
    // unit has been run. The unit runs lazily: up to the present (SoundNow)
    // before it takes a register write, and when a host asks for samples.
    // Clock is 32 bits so that the loop's count is one add; it wraps every 1024
    // seconds, and time beyond that between two catch-ups is lost whole: 2^32
    // cycles are a whole number of frame-sequencer steps, so only the phase of
    // a note that has played unchanged for 17 minutes moves.
    uint32_t Clock = 0;
    uint64_t RunClock = 0;

    // 0xFF10-0xFF3F as the unit hears them (NR13, NR14 also take the sweep's
    // write-back). Programs never read this copy.
    uint8_t Registers[0x30] = {};
    uint8_t Powered = 0;
    uint8_t ColourModel = 0;      // 1: the colour machine's behaviour
    uint8_t SequencerStep = 0;    // the next frame-sequencer step, 0-7
    uint16_t SequencerCountdown = SEQUENCER_PERIOD;  // cycles until that step

    SoundChannel Channels[4];
    SoundSweep Sweep;
};

// The present on RunClock's scale.
inline uint64_t SoundNow(const SoundState& s) { return s.RunClock + uint32_t(s.Clock - uint32_t(s.RunClock)); }
