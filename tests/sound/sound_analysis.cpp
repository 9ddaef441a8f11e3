/*
 * Runs the emulator on the sound_script test cartridge and measures the sound it makes. PlayScript
 * sets the machine up and serves the cartridge load. It then writes a script of register/value
 * byte pairs into memory at 0xC100, followed by 0x01, unpauses the machine, and returns the queued
 * samples split into left and right. Edges, EdgeFrequency and EdgeCount find steps in a sample
 * series. ToneAmplitude measures one frequency, and Spectrum hands a stretch of samples to
 * WindowedSpectrum.
 */
#include "sound/sound_analysis.h"

#include <algorithm>
#include <cmath>
#include <complex>

#include "core/emulation_loop.h"
#include "door/machine_door.h"
#include "core/machine_state.h"
#include "output/sound_output.h"
#include "support/spectrum.h"
#include "support/test_support.h"
#include "video/pixel_format.h"

namespace sound_tests {

// Sound output is flushed and reset before the load, so no samples from an earlier run stay
// queued. The first EmulationPass serves the load, and only after it is the script written into
// memory.
Played PlayScript(const Script& script, int frames, int rate, bool stereo, uint8_t model) {
    FreshMachine();
    SetMachineModel(model);
    SetDisplayFormat(32, 0xFF0000, 0x00FF00, 0x0000FF, 640);
    StartMachine();
    SetSoundFormat(rate, stereo);
    SetSoundEnabled(true);
    FlushSound(Machine.Sound);
    ResetSoundOutput(Machine.Sound);
    RequestCartridgeLoad(TestRomPath("sound_script").c_str());
    EmulationPass();  // serves the load
    size_t at = 0xC100;
    // For example, a script of one pair (0x26, 0x80) fills 0xC100 = 0x26, 0xC101 = 0x80 and 0xC102
    // = 0x01.
    for (auto [reg, value] : script) {
        Machine.MemoryImage[at++] = reg;
        Machine.MemoryImage[at++] = value;
    }
    Machine.MemoryImage[at] = 0x01;
    Machine.Paused.store(0);

    Played out;
    out.Rate = rate;
    int seen = 0;
    // Sound is flushed once for each newly presented frame, and once more after the loop so the
    // last part is queued too.
    while (Recorded.FramesPresented < frames) {
        EmulationPass();
        if (Recorded.FramesPresented != seen) {
            seen = Recorded.FramesPresented;
            FlushSound(Machine.Sound);
        }
    }
    FlushSound(Machine.Sound);
    int channels = stereo ? 2 : 1;
    out.Raw.resize(QueuedSoundFrames() * size_t(channels));
    ReadSoundFrames(out.Raw.data(), out.Raw.size() / size_t(channels));
    // In mono, channels is 1, so Left and Right both take the same sample; in stereo they take
    // samples i and i+1.
    for (size_t i = 0; i < out.Raw.size(); i += size_t(channels)) {
        out.Left.push_back(out.Raw[i]);
        out.Right.push_back(out.Raw[i + size_t(channels) - 1]);
    }
    // Sound is disabled and flushed so the next machine starts without it.
    SetSoundEnabled(false);
    FlushSound(Machine.Sound);
    return out;
}

// A run of consecutive differences above the threshold counts as one edge, placed at its largest
// difference. For example, differences 0,5,9,3 at i=1..4 with threshold 4 give one edge at 3. With
// risingOnly the signed difference is used, so falls never count.
std::vector<size_t> Edges(const std::vector<double>& x, double threshold, bool risingOnly) {
    std::vector<size_t> edges;
    size_t best = 0;
    double bestSize = 0;
    for (size_t i = 1; i < x.size(); ++i) {
        double d = x[i] - x[i - 1];
        double size = risingOnly ? d : std::fabs(d);
        if (size > threshold) {
            if (size > bestSize) best = i, bestSize = size;
        } else if (bestSize > 0) {
            edges.push_back(best);
            bestSize = 0;
        }
    }
    if (bestSize > 0) edges.push_back(best);
    return edges;
}

// With N rising edges in the window, the result is (N-1) × rate / span. For example, 5 edges from
// sample 100 to 500 at 44100 give 4 × 44100 / 400 = 441 Hz. Fewer than two edges give 0.
double EdgeFrequency(const Played& p, const std::vector<double>& x, double from, double to) {
    // Only the steps themselves: the ringing of a band-limited step stays far
    // below half of its largest sample-to-sample rise.
    double largest = 0;
    for (size_t i = At(p, from) + 1; i < At(p, to) && i < x.size(); ++i) largest = std::max(largest, x[i] - x[i - 1]);
    std::vector<size_t> inside;
    for (size_t e : Edges(x, largest / 2, true))
        if (e >= At(p, from) && e < At(p, to)) inside.push_back(e);
    if (inside.size() < 2) return 0;
    return double(inside.size() - 1) * p.Rate / double(inside.back() - inside.front());
}

// Rises and falls both count here, against the fixed EDGE_THRESHOLD instead of a threshold derived
// from the samples.
int EdgeCount(const Played& p, const std::vector<double>& x, double from, double to) {
    int n = 0;
    for (size_t e : Edges(x, EDGE_THRESHOLD, false)) n += e >= At(p, from) && e < At(p, to);
    return n;
}

// Correlates a Hann-windowed stretch with a complex tone at `frequency`. Doubling and dividing by
// the window's sum makes a sinusoid of peak A at that frequency come out near A.
double ToneAmplitude(const std::vector<double>& x, size_t begin, size_t count, double frequency, int rate) {
    std::complex<double> sum = 0;
    double weight = 0;
    for (size_t i = 0; i < count; ++i) {
        double w = 0.5 - 0.5 * std::cos(2 * M_PI * double(i) / double(count));
        sum += w * x[begin + i] * std::polar(1.0, -2 * M_PI * frequency * double(i) / rate);
        weight += w;
    }
    return 2 * std::abs(sum) / weight;
}

// Reads samples begin to begin+n-1, so the caller must keep that range inside x.
std::vector<double> Spectrum(const std::vector<double>& x, size_t begin, size_t n) {
    return WindowedSpectrum(n, [&](size_t i) { return x[begin + i]; });
}

}  // namespace sound_tests
