// The sound unit heard through the script cartridge. Every expected value comes
// from the hardware's formulas: pulse tone 131072 / (2048 - x) Hz, wave tone
// 65536 / (2048 - x) Hz, envelope steps at 64 Hz, length at 256 Hz, sweep at
// 128 Hz, LFSR clock 4194304 / (divisor << shift) Hz.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/machine_state.h"
#include "sound/sound_analysis.h"
#include "output/sound_output.h"

using namespace sound_tests;

namespace {

constexpr double SECONDS_PER_FRAME = 70224.0 / 4194304.0;

double PulseHz(int x) { return 131072.0 / (2048 - x); }
double WaveHz(int x) { return 65536.0 / (2048 - x); }

// Channel 2 (or 1), duty 2 unless given, full volume, steady, period x.
Script PulseNote(int channel, int x, uint8_t duty = 2, uint8_t envelope = 0xF0, uint8_t lengthByte = 0,
                 bool lengthEnable = false) {
    uint8_t base = channel == 1 ? 0x10 : 0x15;
    Script s = {{0x24, 0x77}, {0x25, 0xFF}};
    if (channel == 1) s.push_back({0x10, 0x00});
    s.push_back({uint8_t(base + 1), uint8_t(duty << 6 | lengthByte)});
    s.push_back({uint8_t(base + 2), envelope});
    s.push_back({uint8_t(base + 3), uint8_t(x)});
    s.push_back({uint8_t(base + 4), uint8_t(0x80 | (lengthEnable ? 0x40 : 0) | (x >> 8))});
    return s;
}

// Wave RAM holding 16 samples of 15 then 16 of 0; channel 3 at period x, level code 1.
Script WaveSquare(int x) {
    Script s = {{0x24, 0x77}, {0x25, 0xFF}, {0x1A, 0x00}};
    for (int i = 0; i < 16; ++i) s.push_back({uint8_t(0x30 + i), uint8_t(i < 8 ? 0xFF : 0x00)});
    s.insert(s.end(), {{0x1A, 0x80}, {0x1C, 0x20}, {0x1D, uint8_t(x)}, {0x1E, uint8_t(0x80 | (x >> 8))}});
    return s;
}

Script Then(Script s, const Script& more) {
    s.insert(s.end(), more.begin(), more.end());
    return s;
}

// First and last edge of the run, in seconds.
std::pair<double, double> SoundingSpan(const Played& p) {
    std::vector<size_t> e = Edges(p.Left, EDGE_THRESHOLD, false);
    if (e.empty()) return {0, 0};
    return {double(e.front()) / p.Rate, double(e.back()) / p.Rate};
}

struct PitchCase {
    const char* Name;
    Script Setup;
    double Hz;
};

}  // namespace

TEST(SoundCartridge, PitchOfPulseAndWaveChannelsIsExact) {
    const PitchCase cases[] = {
        {"channel 2, x 2000", PulseNote(2, 2000), PulseHz(2000)},
        {"channel 1, x 1750", PulseNote(1, 1750), PulseHz(1750)},
        {"channel 3, x 1900", WaveSquare(1900), WaveHz(1900)},
    };
    // The sound unit counts the same dots in both machine models, so the
    // console model plays the same pitches.
    for (uint8_t model : {MODEL_ZOLVO, MODEL_CONSOLE})
        for (const PitchCase& c : cases) {
            SCOPED_TRACE(std::string(c.Name) + " in the " + MachineModelName(model) + " model");
            Played p = PlayScript(c.Setup, 40, 44100, true, model);
            double hz = EdgeFrequency(p, p.Left, 0.1, 0.6);
            EXPECT_NEAR(hz, c.Hz, c.Hz * 0.001);
        }
}

// A 2730 Hz square at 44100 Hz: point sampling would fold its harmonics above
// 22050 Hz back as loud off-key partials (-19 dB and more).
TEST(SoundCartridge, SquareHasNothingButHarmonicsAbove50dBDown) {
    Played p = PlayScript(PulseNote(2, 2000), 32);
    const size_t n = 16384;
    std::vector<double> mag = Spectrum(p.Left, At(p, 0.1), n);
    double binHz = double(p.Rate) / n, f0 = PulseHz(2000);
    double fundamental = 0;
    for (size_t k = 0; k < mag.size(); ++k)
        if (std::fabs(k * binHz - f0) < 6 * binHz) fundamental = std::max(fundamental, mag[k]);
    double worst = 0, worstHz = 0;
    for (size_t k = size_t(50 / binHz); k < mag.size(); ++k) {
        double hz = k * binHz;
        double harmonic = std::round(hz / f0) * f0;
        if (std::fabs(hz - harmonic) < 6 * binHz) continue;
        if (mag[k] > worst) worst = mag[k], worstHz = hz;
    }
    double db = 20 * std::log10(worst / fundamental);
    EXPECT_LT(db, -50.0) << "at " << worstHz << " Hz";
}

// A duty d square's harmonic n has amplitude |sin(pi n d)| / n; so relative to
// the fundamental |sin(pi n d)| / (n |sin(pi d)|).
TEST(SoundCartridge, DutyPatternsShowInTheirHarmonics) {
    const double duties[4] = {0.125, 0.25, 0.5, 0.75};
    for (uint8_t duty = 0; duty < 4; ++duty) {
        SCOPED_TRACE(int(duty));
        Played p = PlayScript(PulseNote(2, 1920, duty), 30);
        double f = PulseHz(1920), d = duties[duty];
        size_t begin = At(p, 0.1), count = 8192;
        double h1 = ToneAmplitude(p.Left, begin, count, f, p.Rate);
        for (int n = 2; n <= 4; ++n) {
            double expected = std::fabs(std::sin(M_PI * n * d)) / (n * std::sin(M_PI * d));
            double measured = ToneAmplitude(p.Left, begin, count, n * f, p.Rate) / h1;
            EXPECT_NEAR(measured, expected, 0.02) << "harmonic " << n;
        }
    }
}

// Decreasing from 15 with pace p: 15 steps of p envelope clocks (64 Hz); the
// first clock comes within one clock period of the trigger (one more if the
// trigger falls just before it).
TEST(SoundCartridge, EnvelopeFadesAtItsPace) {
    for (int pace : {1, 3}) {
        SCOPED_TRACE(pace);
        Played p = PlayScript(PulseNote(2, 1920, 2, uint8_t(0xF0 | pace)), 60);
        auto [start, end] = SoundingSpan(p);
        EXPECT_GE(end - start, (15.0 * pace - 1) / 64 - 0.002);
        EXPECT_LE(end - start, (15.0 * pace + 0.125) / 64 + 0.002);
    }
}

// Length L counts down at 256 Hz: (64 - L) / 256 s, less up to one clock for the
// phase and one for the extra clock of enabling in the odd half.
TEST(SoundCartridge, LengthEndsTheNote) {
    for (int length : {0, 32}) {
        SCOPED_TRACE(length);
        Played p = PlayScript(PulseNote(2, 1920, 2, 0xF0, uint8_t(length), true), 30);
        auto [start, end] = SoundingSpan(p);
        EXPECT_GE(end - start, (64.0 - length - 2) / 256 - 0.002);
        EXPECT_LE(end - start, (64.0 - length) / 256 + 0.002);
    }
}

// Pace 7, addition, shift 3 from x 1024: x becomes 1152, 1296, 1458, 1640, 1845
// every 7/128 s; the check after writing 1845 (1845 + 230 > 2047) stops it.
TEST(SoundCartridge, SweepStepsThePitchAndOverflowSilences) {
    Script s = PulseNote(1, 1024);
    s[2] = {0x10, 0x73};
    Played p = PlayScript(s, 40);
    auto [start, end] = SoundingSpan(p);
    const int heard[] = {1024, 1152, 1296, 1458, 1640};
    const double step = 7.0 / 128;
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(heard[i]);
        double from = start + i * step + step / 7 + 0.006, to = start + (i + 1) * step - 0.006;
        EXPECT_NEAR(EdgeFrequency(p, p.Left, from, to), PulseHz(heard[i]), PulseHz(heard[i]) * 0.01);
    }
    EXPECT_GE(end - start, 34.0 / 128 - 0.003);
    EXPECT_LE(end - start, 35.0 / 128 + 0.003);
}

// Shift 1, pace 0: the trigger's own check stops x + x / 2 > 2047.
TEST(SoundCartridge, SweepOverflowOnTriggerSilences) {
    const struct {
        int X;
        bool Plays;
    } cases[] = {{2047, false}, {1365, true}, {1366, false}};
    for (auto c : cases) {
        SCOPED_TRACE(c.X);
        Script s = PulseNote(1, c.X);
        s[2] = {0x10, 0x01};
        Played p = PlayScript(s, 20);
        EXPECT_EQ(EdgeCount(p, p.Left, 0.1, 0.3) > 10, c.Plays);
    }
}

// Level codes 1, 2, 3 shift the 4-bit samples right by 0, 1, 2: a 15/0 square
// becomes 15, 7 and 3 high; code 0 is silent.
TEST(SoundCartridge, WaveVolumeCodesShiftTheSamples) {
    Script s = Then(WaveSquare(1900), {WAIT(15), {0x1C, 0x40}, WAIT(15), {0x1C, 0x60}, WAIT(15), {0x1C, 0x00}, WAIT(15)});
    Played p = PlayScript(s, 62);
    const double expected[4] = {15, 7, 3, 0};
    double full = 0;
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        size_t begin = At(p, (i * 15 + 4) * SECONDS_PER_FRAME);
        double a = ToneAmplitude(p.Left, begin, 4096, WaveHz(1900), p.Rate);
        if (i == 0) full = a;
        EXPECT_NEAR(a / full, expected[i] / 15, 0.01);
    }
}

// 16384 LFSR steps a second (divisor 8, shift 5): the 7-bit sequence repeats
// every 127 steps, so its power sits on the harmonics of 16384 / 127 Hz; the
// 15-bit one (32767 steps) spreads over the band.
TEST(SoundCartridge, NoiseIsPeriodicInSevenBitModeAndBroadInFifteen) {
    for (bool sevenBit : {true, false}) {
        SCOPED_TRACE(sevenBit);
        Script s = {{0x24, 0x77}, {0x25, 0xFF}, {0x21, 0xF0}, {0x22, uint8_t(sevenBit ? 0x58 : 0x50)}, {0x23, 0x80}};
        Played p = PlayScript(s, 30);
        const size_t n = 16384;
        std::vector<double> mag = Spectrum(p.Left, At(p, 0.1), n);
        double binHz = double(p.Rate) / n, base = 16384.0 / 127;
        double onHarmonics = 0, total = 0;
        for (size_t k = size_t(60 / binHz); k < mag.size(); ++k) {
            double hz = k * binHz, power = mag[k] * mag[k];
            total += power;
            if (std::fabs(hz - std::round(hz / base) * base) < 5 * binHz) onHarmonics += power;
        }
        if (sevenBit) EXPECT_GT(onHarmonics / total, 0.9);
        else EXPECT_LT(onHarmonics / total, 0.4);
    }
}

// NR51 routes channel 2 to one side or both; NR50 scales each side by volume + 1.
TEST(SoundCartridge, PanningAndMasterVolume) {
    const struct {
        uint8_t Nr50, Nr51;
        double Left, Right;  // expected amplitude, relative to volume 7 routed
    } cases[] = {
        {0x77, 0x20, 1, 0}, {0x77, 0x02, 0, 1}, {0x77, 0x22, 1, 1},
        {0x73, 0x22, 1, 0.5}, {0x70, 0x22, 1, 0.125}, {0x37, 0x22, 0.5, 1},
    };
    Script s = PulseNote(2, 1920);
    for (auto c : cases) s.insert(s.end(), {{0x24, c.Nr50}, {0x25, c.Nr51}, WAIT(10)});
    Played p = PlayScript(s, 62);
    double full = 0;
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        size_t begin = At(p, (i * 10 + 3) * SECONDS_PER_FRAME);
        double left = ToneAmplitude(p.Left, begin, 4096, PulseHz(1920), p.Rate);
        double right = ToneAmplitude(p.Right, begin, 4096, PulseHz(1920), p.Rate);
        if (i == 0) full = left;
        EXPECT_NEAR(left / full, cases[i].Left, 0.01);
        EXPECT_NEAR(right / full, cases[i].Right, 0.01);
    }
}

// Power-off stops every channel; power-on and a DAC write without a trigger do
// not restart it. The bytes a program reads back stay what it wrote.
TEST(SoundCartridge, PowerOffSilencesUntilTriggered) {
    Script s = Then(PulseNote(2, 1920), {WAIT(10), {0x26, 0x00}, WAIT(10), {0x26, 0x80}, {0x17, 0xF0}, WAIT(10)});
    Played p = PlayScript(s, 32);
    double off = 10 * SECONDS_PER_FRAME, on = 20 * SECONDS_PER_FRAME;
    EXPECT_GT(EdgeCount(p, p.Left, 0.05, off - 0.01), 100);
    EXPECT_EQ(EdgeCount(p, p.Left, off + 0.005, on - 0.005), 0);
    EXPECT_LE(EdgeCount(p, p.Left, on + 0.005, 30 * SECONDS_PER_FRAME), 1);  // the DAC coming on
    EXPECT_EQ(Machine.MemoryImage[0xFF26], 0x80);
    EXPECT_EQ(Machine.MemoryImage[0xFF17], 0xF0);
    EXPECT_EQ(Machine.MemoryImage[0xFF19], 0x87);
}

// All four channels at full volume, triggered after their DACs sat at the
// extreme level long enough for the output filter to settle there.
TEST(SoundCartridge, FourChannelsAtFullVolumeDoNotClip) {
    Script s = Then(WaveSquare(1920), {{0x1E, 0x07}, {0x12, 0xF0}, {0x17, 0xF0}, {0x21, 0xF0}, {0x1A, 0x00}, {0x1A, 0x80}});
    s.insert(s.end(), {WAIT(30), {0x11, 0x80}, {0x13, 0x80}, {0x14, 0x87}, {0x16, 0x80}, {0x18, 0x80}, {0x19, 0x87},
                       {0x1E, 0x87}, {0x22, 0x10}, {0x23, 0x80}, WAIT(30)});
    for (int rate : {44100, 8000}) {
        Played p = PlayScript(s, 62, rate);
        auto [low, high] = std::minmax_element(p.Raw.begin(), p.Raw.end());
        EXPECT_GT(*low, -32768) << rate;
        EXPECT_LT(*high, 32767) << rate;
        EXPECT_GT(*high - *low, 20000) << rate;  // and it is loud
    }
}

// The desktop's rate control: the same emulated time gives `factor` times the
// samples, and the factor is held within half a percent.
TEST(SoundCartridge, RateAdjustStretchesTheOutputByAtMostHalfAPercent) {
    Played plain = PlayScript(PulseNote(2, 1920), 40);
    SetSoundRateAdjust(1.01);
    Played faster = PlayScript(PulseNote(2, 1920), 40);
    SetSoundRateAdjust(0.997);
    Played slower = PlayScript(PulseNote(2, 1920), 40);
    SetSoundRateAdjust(1.0);
    double n = double(plain.Left.size());
    EXPECT_NEAR(double(faster.Left.size()) / n, 1.005, 0.0005);
    EXPECT_NEAR(double(slower.Left.size()) / n, 0.997, 0.0005);
}
