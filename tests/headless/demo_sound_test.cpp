// The demo cartridge's music and jump sound, seen through the sound registers
// it writes, in both images. A note starts when a program writes NRx4 (NR14,
// NR24, NR34, NR44) with bit 7 set; that bit is never kept by the hardware, so
// the test takes it out of the register after each instruction and counts
// every write that set it as one start, with the channel's other registers as
// they stood then.
//
// The demo's tune is 8 bars of 16 sixteenths, 7 frames each: it starts over
// every 896 frames. A jump (A) hands channel 1 to a rising sweep, which ends by
// its length counter, and then back to the tune.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "core/emulation_loop.h"
#include "door/machine_door.h"
#include "core/machine_state.h"
#include "door/battery_save.h"
#include "support/test_support.h"
#include "video/pixel_format.h"

namespace fs = std::filesystem;

namespace {

constexpr int TUNE_FRAMES = 8 * 16 * 7;
constexpr double FRAMES_PER_SECOND = 4194304.0 / 70224.0;

// First register of each channel (NR10, NR21 less one, NR30, NR41 less one),
// so that channel c's NRxk is at FIRST[c] + k, and its control NRx4 at + 4.
constexpr uint16_t FIRST[4] = {0xFF10, 0xFF15, 0xFF1A, 0xFF1F};
constexpr uint16_t NR50 = 0xFF24, NR51 = 0xFF25, NR52 = 0xFF26;

struct NoteStart {
    int Frame;
    int Channel;                     // 0..3 for channels 1..4
    std::array<uint8_t, 5> Regs;     // NRx0..NRx4 (the trigger bit taken out)

    bool operator==(const NoteStart&) const = default;
};

void PrintTo(const NoteStart& n, std::ostream* out) {
    *out << "frame " << n.Frame << " channel " << n.Channel + 1;
}

struct KeyAt {
    int Frame;
    int Key;
    uint8_t Level;  // 0 pressed, 1 released
};

// Runs the demo image until `frames` frames were shown and returns every note
// start in order, with the key events applied at their frames.
std::vector<NoteStart> RunDemo(const char* file, int frames, const std::vector<KeyAt>& keys = {}) {
    std::string rom = TempDir() + "/" + file;
    fs::remove(rom);
    fs::copy_file(std::string(ZOLVO_BINARY_DIR) + "/demo/" + file, rom);
    FreshMachine();
    SetDisplayFormat(32, 0xFF0000, 0x00FF00, 0x0000FF, 640);
    StartMachine();
    RequestCartridgeLoad(rom.c_str());
    // The first pass loads the cartridge, which leaves NRx4 at its after-boot
    // value 0xBF, and runs the entry instruction at 0x100 (the demo's nop):
    // those set bits are no starts.
    EmulationPass();
    for (uint16_t first : FIRST) Machine.MemoryImage[first + 4] &= 0x7F;
    std::vector<NoteStart> starts;
    size_t next = 0;
    while (Recorded.FramesPresented < frames) {
        while (next < keys.size() && keys[next].Frame <= Recorded.FramesPresented) {
            Machine.JoypadKeys[keys[next].Key].store(keys[next].Level);
            ++next;
        }
        EmulationPass();
        for (int c = 0; c < 4; ++c) {
            uint8_t& control = Machine.MemoryImage[FIRST[c] + 4];
            if (!(control & 0x80)) continue;
            control &= 0x7F;
            NoteStart n{Recorded.FramesPresented, c, {}};
            for (int k = 0; k < 5; ++k) n.Regs[k] = Machine.MemoryImage[FIRST[c] + k];
            starts.push_back(n);
        }
    }
    return starts;
}

std::vector<NoteStart> Between(const std::vector<NoteStart>& starts, int from, int to) {
    std::vector<NoteStart> out;
    for (const NoteStart& n : starts)
        if (n.Frame >= from && n.Frame < to) out.push_back(n);
    return out;
}

// A start is heard when the channel's DAC is on and its level is not zero:
// NRx2 initial volume for channels 1, 2 and 4; NR30 bit 7 and the NR32 level
// for channel 3.
bool Heard(const NoteStart& n) {
    if (n.Channel == 2) return (n.Regs[0] & 0x80) && (n.Regs[2] & 0x60);
    return (n.Regs[2] & 0xF0) != 0;
}

// A channel 1 start with a sweep: NR10 pace not zero.
bool Sweeps(const NoteStart& n) { return n.Channel == 0 && (n.Regs[0] & 0x70); }

class DemoSound : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override { BatterySavesEnabled = false; }
    void TearDown() override { BatterySavesEnabled = true; }
};

TEST_P(DemoSound, TheTuneStartsAtOnceOnAllFourChannelsAndLoops) {
    std::vector<NoteStart> starts = RunDemo(GetParam(), 2 * TUNE_FRAMES + 10);
    ASSERT_FALSE(starts.empty());
    EXPECT_LE(starts.front().Frame, 2);  // heard from the first frames on
    EXPECT_TRUE(Machine.MemoryImage[NR52] & 0x80);
    EXPECT_NE(Machine.MemoryImage[NR50] & 0x77, 0);
    for (int c = 0; c < 4; ++c)
        EXPECT_NE(Machine.MemoryImage[NR51] & (0x11 << c), 0) << "channel " << c + 1 << " routed nowhere";

    int begin = starts.front().Frame;
    std::vector<NoteStart> first = Between(starts, begin, begin + TUNE_FRAMES);
    for (int c = 0; c < 4; ++c) {
        bool heard = false;
        for (const NoteStart& n : first) heard |= n.Channel == c && Heard(n);
        EXPECT_TRUE(heard) << "channel " << c + 1 << " plays no note in the first round";
    }
    for (const NoteStart& n : starts) EXPECT_FALSE(Sweeps(n)) << n.Frame;  // the tune never sweeps

    // The second round repeats the first, start for start.
    std::vector<NoteStart> second = Between(starts, begin + TUNE_FRAMES, begin + 2 * TUNE_FRAMES);
    for (NoteStart& n : second) n.Frame -= TUNE_FRAMES;
    EXPECT_EQ(second, first);
}

// Seven jumps, pressed 31 frames apart so that they meet the tune's 7-frame
// sixteenths at every phase: each one starts a rising sweep on channel 1
// within two frames of the press, the tune leaves channel 1 alone while the
// sweep's length runs and then plays on it again before the next jump; the
// other three channels play on as if nothing happened.
TEST_P(DemoSound, JumpsSweepChannelOneUpAndGiveItBack) {
    const int first = 100, apart = 31, count = 7, end = first + count * apart + 60;
    std::vector<KeyAt> keys;
    for (int i = 0; i < count; ++i) {
        keys.push_back({first + i * apart, KEY_A, 0});
        keys.push_back({first + i * apart + 1, KEY_A, 1});
    }
    std::vector<NoteStart> plain = RunDemo(GetParam(), end);
    std::vector<NoteStart> jumped = RunDemo(GetParam(), end, keys);

    std::vector<NoteStart> channelOne;
    for (const NoteStart& n : jumped)
        if (n.Channel == 0) channelOne.push_back(n);
    int jumps = 0;
    for (size_t i = 0; i < channelOne.size(); ++i) {
        const NoteStart& jump = channelOne[i];
        if (!Sweeps(jump)) continue;
        SCOPED_TRACE(jump.Frame);
        int press = first + jumps * apart;
        ++jumps;
        EXPECT_GE(jump.Frame, press);
        EXPECT_LE(jump.Frame, press + 2);
        EXPECT_EQ(jump.Regs[0] & 0x08, 0);  // addition: the pitch rises
        EXPECT_NE(jump.Regs[0] & 0x07, 0);  // by a shift that moves it
        EXPECT_TRUE(Heard(jump));
        ASSERT_TRUE(jump.Regs[4] & 0x40);   // ended by its length counter
        int lengthFrames = int((64 - (jump.Regs[1] & 0x3F)) / 256.0 * FRAMES_PER_SECOND);
        ASSERT_LT(i + 1, channelOne.size());
        const NoteStart& next = channelOne[i + 1];
        EXPECT_GT(next.Frame, jump.Frame + lengthFrames) << "the tune cuts the jump sound short";
        EXPECT_FALSE(Sweeps(next));  // the tune has the channel again
    }
    EXPECT_EQ(jumps, count);

    auto others = [](const std::vector<NoteStart>& starts) {
        std::vector<NoteStart> out;
        for (const NoteStart& n : starts)
            if (n.Channel != 0) out.push_back(n);
        return out;
    };
    EXPECT_EQ(others(jumped), others(plain));
}

INSTANTIATE_TEST_SUITE_P(BothImages, DemoSound, ::testing::Values("zolvo-demo.gbc", "zolvo-demo-mono.gb"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param).find("mono") != std::string::npos ? "Monochrome"
                                                                                               : "Colour";
                         });

}  // namespace
