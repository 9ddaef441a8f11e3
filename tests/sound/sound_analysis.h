// Playing a script of sound register writes on the script cartridge
// (tests/roms/sound_script.s) with synthesis on, and measuring what came out:
// edge times, tone amplitudes and spectra.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace sound_tests {

// (register low byte, value) pairs; WAIT(n) waits n frames.
using Script = std::vector<std::pair<uint8_t, uint8_t>>;
inline std::pair<uint8_t, uint8_t> WAIT(uint8_t frames) { return {0x00, frames}; }

struct Played {
    int Rate = 44100;
    std::vector<double> Left, Right;  // int16 sample values, as doubles
    std::vector<int16_t> Raw;         // as queued (interleaved when stereo)
};

// Loads the script cartridge, places `script`, runs `frames` frames and returns
// the samples from the load on. Synthesis is off again afterwards.
// `model` is the machine model (core/machine_model.h) the cartridge runs in.
Played PlayScript(const Script& script, int frames, int rate = 44100, bool stereo = true, uint8_t model = 0);

// Seconds to a sample index.
inline size_t At(const Played& p, double seconds) { return size_t(seconds * p.Rate); }

// Sample indices of steps: the largest |x[i] - x[i-1]| of each run above
// `threshold`. rising: only upward steps.
std::vector<size_t> Edges(const std::vector<double>& x, double threshold, bool risingOnly);

// Frequency from the rising edges between two times: (n - 1) periods over their
// span. An edge is a rise of at least half the largest one in the window.
double EdgeFrequency(const Played& p, const std::vector<double>& x, double from, double to);

// Number of edges between two times.
int EdgeCount(const Played& p, const std::vector<double>& x, double from, double to);

// Amplitude of `frequency` over `count` samples from `begin` (Hann window).
double ToneAmplitude(const std::vector<double>& x, size_t begin, size_t count, double frequency, int rate);

// Magnitude spectrum of n samples (a power of two) from `begin`, Blackman-Harris
// window; bin k is k * rate / n Hz, for k < n / 2.
std::vector<double> Spectrum(const std::vector<double>& x, size_t begin, size_t n);

// The threshold used for "an edge": far above a settling filter's slope, far
// below the smallest envelope step of a routed channel.
constexpr double EDGE_THRESHOLD = 100.0;

}  // namespace sound_tests
