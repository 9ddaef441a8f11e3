// Band-limited step synthesis. Every change of the mix is a step; each step is
// added to a difference buffer as a windowed-sinc kernel (the derivative of a
// band-limited step) at its exact fractional position on the output grid, and
// the running sum of that buffer is the band-limited signal. The kernel's
// stopband starts at the output Nyquist frequency, so nothing folds back.
#include "output/sound_output.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

#include "sound/sound_unit.h"

namespace {

constexpr int TAPS = 32;       // kernel length in output samples
constexpr int PHASES = 256;    // kernel positions between two samples
constexpr int PHASE_BITS = 8;
constexpr int32_t KERNEL_ONE = 1 << 15;  // each phase's taps sum to this
constexpr size_t BUFFER_SAMPLES = 8192;
constexpr size_t FINISH_MARK = BUFFER_SAMPLES - 1024;  // finish early beyond this
constexpr size_t MAX_QUEUED_FRAMES = size_t(1) << 22;  // older frames are dropped
// A side's mix in integer units: each channel gives 15 - 2 x level (DAC on), times
// the master volume + 1, so 120 units are one analog unit of the mixed output.
constexpr double MIX_UNITS = 120.0;
// Output gain: mixed +/-4 and the high-pass overshoot of a full step stay in range.
constexpr double GAIN = 32767.0 / 9.0;
// The output capacitor's charge factor per cycle.
constexpr double CHARGE_MONO = 0.999958, CHARGE_COLOUR = 0.998943;
constexpr double CYCLES_PER_SECOND = 4194304.0;

struct Settings {
    std::atomic<uint8_t> Enabled{0};
    std::atomic<int32_t> Rate{44100};
    std::atomic<uint8_t> Stereo{1};
    std::atomic<int32_t> AdjustPpm{0};  // rate adjustment, parts per million
};

struct OutputStage {
    bool Running = false;
    int Rate = 44100;
    bool Stereo = true;
    int32_t AdjustPpm = 0;
    uint64_t Step = 0;       // output position per cycle, 32.32 fixed point
    uint64_t BaseClock = 0;  // the cycle at position BasePos
    uint64_t BasePos = 0;    // 32.32; sample 0 is the first unfinished one
    size_t Used = 0;         // samples of Diff that may be non-zero
    int32_t Diff[2][BUFFER_SAMPLES + TAPS] = {};  // left, right
    int64_t Sum[2] = {};     // running sums: the signal in KERNEL_ONE units
    double Cap[2] = {};      // high-pass state, in output units
    double Charge = 0;       // per output sample
    int32_t LastAnalog[4] = {};
    int32_t LastMix[2] = {};
    std::vector<int16_t> Queue;
    size_t QueueHead = 0;    // first unread sample
};

Settings Wanted;
OutputStage Out;
int32_t Kernel[PHASES][TAPS];
bool KernelBuilt = false;

double BesselI0(double x) {
    double sum = 1, term = 1;
    for (int k = 1; k < 40; ++k) {
        term *= (x / (2 * k)) * (x / (2 * k));
        sum += term;
    }
    return sum;
}

// Kaiser-windowed sinc, about 70 dB down from the output Nyquist frequency on.
// The cutoff sits half a transition width below Nyquist.
void BuildKernel() {
    const double beta = 6.76, cutoff = 0.43;  // cutoff in cycles per sample
    const double half = TAPS / 2.0;
    for (int p = 0; p < PHASES; ++p) {
        double centre = half - 1 + double(p) / PHASES;
        double taps[TAPS], total = 0;
        for (int k = 0; k < TAPS; ++k) {
            double x = k - centre;
            double r = x / half;
            double window = r * r < 1 ? BesselI0(beta * std::sqrt(1 - r * r)) / BesselI0(beta) : 0;
            double arg = 2 * cutoff * x;
            double sinc = std::fabs(arg) < 1e-12 ? 1 : std::sin(M_PI * arg) / (M_PI * arg);
            taps[k] = sinc * window;
            total += taps[k];
        }
        // Exact unit sum, so that every step lands on its level and nothing drifts.
        int32_t sum = 0, largest = 0;
        for (int k = 0; k < TAPS; ++k) {
            Kernel[p][k] = int32_t(std::lround(taps[k] / total * KERNEL_ONE));
            sum += Kernel[p][k];
            if (Kernel[p][k] > Kernel[p][largest]) largest = k;
        }
        Kernel[p][largest] += KERNEL_ONE - sum;
    }
    KernelBuilt = true;
}

int32_t AnalogOf(const SoundChannel& ch) { return ch.DacOn ? 15 - 2 * ch.Level : 0; }

void ComputeMix(const SoundState& s, int32_t mix[2]) {
    uint8_t nr50 = s.Registers[NR50], nr51 = s.Registers[NR51];
    mix[0] = mix[1] = 0;
    for (int c = 0; c < 4; ++c) {
        if (nr51 & (0x10 << c)) mix[0] += Out.LastAnalog[c];
        if (nr51 & (0x01 << c)) mix[1] += Out.LastAnalog[c];
    }
    mix[0] *= ((nr50 >> 4) & 7) + 1;
    mix[1] *= (nr50 & 7) + 1;
}

uint64_t PositionAt(uint64_t time) {
    if (time < Out.BaseClock) time = Out.BaseClock;
    return Out.BasePos + (time - Out.BaseClock) * Out.Step;
}

void AddStep(uint64_t time, int32_t left, int32_t right) {
    uint64_t pos = PositionAt(time);
    size_t index = size_t(pos >> 32);
    if (index >= BUFFER_SAMPLES) return;  // cannot happen: the unit finishes early
    const int32_t* kernel = Kernel[(pos >> (32 - PHASE_BITS)) & (PHASES - 1)];
    // One simple loop per side, which the compiler vectorises; a step the
    // same on both sides (a channel heard on both at equal volume, the
    // common case) is weighted once.
    if (left == right) {
        int32_t* l = &Out.Diff[0][index];
        int32_t* r = &Out.Diff[1][index];
        for (int k = 0; k < TAPS; ++k) {
            int32_t weighted = kernel[k] * left;
            l[k] += weighted;
            r[k] += weighted;
        }
        Out.Used = std::max(Out.Used, index + TAPS);
        return;
    }
    if (left != 0) {
        int32_t* d = &Out.Diff[0][index];
        for (int k = 0; k < TAPS; ++k) d[k] += kernel[k] * left;
    }
    if (right != 0) {
        int32_t* d = &Out.Diff[1][index];
        for (int k = 0; k < TAPS; ++k) d[k] += kernel[k] * right;
    }
    Out.Used = std::max(Out.Used, index + TAPS);
}

// Rounds to the nearest whole number, ties to even, as lrint does: adding and
// taking away 1.5 * 2^52 leaves no fraction bits in between (exact for
// |value| < 2^51), without a call into the maths library.
inline int16_t ToSample(double value) {
    constexpr double ROUNDER = 6755399441055744.0;
    double clamped = std::clamp(value, -32768.0, 32767.0);
    return int16_t(int32_t((clamped + ROUNDER) - ROUNDER));
}

void DropOldFrames() {
    size_t channels = Out.Stereo ? 2 : 1;
    size_t queued = (Out.Queue.size() - Out.QueueHead) / channels;
    if (queued > MAX_QUEUED_FRAMES) Out.QueueHead += (queued - MAX_QUEUED_FRAMES) * channels;
    if (Out.QueueHead > Out.Queue.size() / 2) {
        Out.Queue.erase(Out.Queue.begin(), Out.Queue.begin() + ptrdiff_t(Out.QueueHead));
        Out.QueueHead = 0;
    }
}

// Every sample before the position of `time` can take no more steps: sum,
// filter and queue them, then move the rest of the buffer down.
void FinishSamples(uint64_t time) {
    uint64_t pos = PositionAt(time);
    size_t done = std::min(size_t(pos >> 32), BUFFER_SAMPLES);  // the unit finishes well before
    size_t channels = Out.Stereo ? 2 : 1;
    size_t first = Out.Queue.size();
    Out.Queue.resize(first + done * channels);
    int16_t* queued = Out.Queue.data() + first;
    // The signal in output units, and the capacitor that pulls it towards 0.
    const double scale = GAIN / (KERNEL_ONE * MIX_UNITS), charge = Out.Charge;
    for (size_t i = 0; i < done; ++i) {
        double side[2];
        for (int k = 0; k < 2; ++k) {
            Out.Sum[k] += Out.Diff[k][i];
            double mixed = double(Out.Sum[k]) * scale;
            side[k] = mixed - Out.Cap[k];
            Out.Cap[k] = mixed + charge * (Out.Cap[k] - mixed);
        }
        if (channels == 2) {
            *queued++ = ToSample(side[0]);
            *queued++ = ToSample(side[1]);
        } else {
            *queued++ = ToSample((side[0] + side[1]) / 2);
        }
    }
    size_t keep = Out.Used > done ? Out.Used - done : 0;
    for (int32_t* diff : Out.Diff) {
        std::memmove(diff, diff + done, keep * sizeof(int32_t));
        std::memset(diff + keep, 0, (std::max(Out.Used, keep) - keep) * sizeof(int32_t));
    }
    Out.Used = keep;
    Out.BasePos = pos - (uint64_t(done) << 32);
    Out.BaseClock = std::max(time, Out.BaseClock);
    DropOldFrames();
}

void ComputeStep(const SoundState& s) {
    Out.Step = uint64_t(std::llround(Out.Rate * 1024.0 * (1 + Out.AdjustPpm * 1e-6)));
    double charge = s.ColourModel ? CHARGE_COLOUR : CHARGE_MONO;
    Out.Charge = std::pow(charge, CYCLES_PER_SECOND / Out.Rate);
}

// Restarts the signal at the unit's present output, already settled: no click.
void RestartOutput(const SoundState& s) {
    if (!KernelBuilt) BuildKernel();
    std::memset(Out.Diff, 0, sizeof Out.Diff);
    Out.Used = 0;
    Out.BaseClock = s.RunClock;
    Out.BasePos = 0;
    for (int c = 0; c < 4; ++c) Out.LastAnalog[c] = AnalogOf(s.Channels[c]);
    ComputeMix(s, Out.LastMix);
    for (int k = 0; k < 2; ++k) {
        Out.Sum[k] = int64_t(Out.LastMix[k]) * KERNEL_ONE;
        Out.Cap[k] = Out.LastMix[k] * (GAIN / MIX_UNITS);
    }
    ComputeStep(s);
}

// What the sound unit hands over while the synthesis runs (SoundHearer).

// Channel c's level or DAC changed at cycle `time`.
void SoundChannelChanged(const SoundState& s, int c, uint64_t time) {
    int32_t analog = AnalogOf(s.Channels[c]);
    int32_t change = analog - Out.LastAnalog[c];
    if (change == 0) return;
    Out.LastAnalog[c] = analog;
    uint8_t nr50 = s.Registers[NR50], nr51 = s.Registers[NR51];
    int32_t left = (nr51 & (0x10 << c)) ? change * (((nr50 >> 4) & 7) + 1) : 0;
    int32_t right = (nr51 & (0x01 << c)) ? change * ((nr50 & 7) + 1) : 0;
    if ((left | right) == 0) return;
    Out.LastMix[0] += left;
    Out.LastMix[1] += right;
    AddStep(time, left, right);
}

// NR50 or NR51 changed at cycle `time`.
void SoundMixChanged(const SoundState& s, uint64_t time) {
    int32_t mix[2];
    ComputeMix(s, mix);
    int32_t left = mix[0] - Out.LastMix[0], right = mix[1] - Out.LastMix[1];
    if ((left | right) == 0) return;
    Out.LastMix[0] = mix[0];
    Out.LastMix[1] = mix[1];
    AddStep(time, left, right);
}

// The unit has run up to RunClock: finishes samples if the step buffer fills.
void SoundOutputRan(const SoundState& s) {
    if (PositionAt(s.RunClock) >> 32 >= FINISH_MARK) FinishSamples(s.RunClock);
}

}  // namespace

bool IsSoundRate(int rate) {
    for (int r : SOUND_RATES)
        if (r == rate) return true;
    return false;
}

void SetSoundEnabled(bool enabled) { Wanted.Enabled.store(enabled, std::memory_order_relaxed); }

void SetSoundFormat(int rate, bool stereo) {
    if (!IsSoundRate(rate)) return;
    Wanted.Rate.store(rate, std::memory_order_relaxed);
    Wanted.Stereo.store(stereo, std::memory_order_relaxed);
}

void SetSoundRateAdjust(double factor) {
    double ppm = std::clamp((factor - 1) * 1e6, -5000.0, 5000.0);
    Wanted.AdjustPpm.store(int32_t(std::lround(ppm)), std::memory_order_relaxed);
}

void FlushSound(SoundState& s) {
    RunSound(s, SoundNow(s));
    if (!Wanted.Enabled.load(std::memory_order_relaxed)) {
        Out.Running = false;
        SoundHearer = {nullptr, nullptr, nullptr};
        return;
    }
    int rate = Wanted.Rate.load(std::memory_order_relaxed);
    bool stereo = Wanted.Stereo.load(std::memory_order_relaxed);
    if (rate != Out.Rate || stereo != Out.Stereo) {
        Out.Rate = rate;
        Out.Stereo = stereo;
        Out.Queue.clear();
        Out.QueueHead = 0;
        Out.Running = false;
    }
    // Time that ran backwards (a new machine) starts the output afresh.
    if (!Out.Running || s.RunClock < Out.BaseClock) {
        Out.AdjustPpm = Wanted.AdjustPpm.load(std::memory_order_relaxed);
        RestartOutput(s);
        Out.Running = true;
        SoundHearer = {SoundChannelChanged, SoundMixChanged, SoundOutputRan};
        return;
    }
    FinishSamples(s.RunClock);
    // A new rate adjustment or machine model applies from this point on.
    Out.AdjustPpm = Wanted.AdjustPpm.load(std::memory_order_relaxed);
    ComputeStep(s);
}

size_t QueuedSoundFrames() { return (Out.Queue.size() - Out.QueueHead) / (Out.Stereo ? 2 : 1); }

size_t ReadSoundFrames(int16_t* out, size_t maxFrames) {
    size_t channels = Out.Stereo ? 2 : 1;
    size_t frames = std::min(maxFrames, QueuedSoundFrames());
    std::memcpy(out, Out.Queue.data() + Out.QueueHead, frames * channels * sizeof(int16_t));
    Out.QueueHead += frames * channels;
    if (Out.QueueHead == Out.Queue.size()) {
        Out.Queue.clear();
        Out.QueueHead = 0;
    }
    return frames;
}

int SoundOutputRate() { return Out.Rate; }
bool SoundOutputStereo() { return Out.Stereo; }

void ResetSoundOutput(const SoundState& s) {
    Out.Queue.clear();
    Out.QueueHead = 0;
    if (Out.Running) RestartOutput(s);
}
