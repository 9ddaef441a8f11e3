// zolvo-headless --audio: the WAV it writes, and that listening changes nothing
// a program or a viewer can see.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "support/test_support.h"

#ifdef ZOLVO_HEADLESS

namespace {

// Single quotes keep a path with spaces as one word of the command lines built below.
std::string Quote(const std::string& path) {
    std::string quoted = "'";
    quoted += path;
    quoted += '\'';
    return quoted;
}

// Reads `width` bytes little-endian from `at`. For example, bytes 0x44 0xAC 0x00 0x00 give 44100.
// Each char goes through uint8_t first, so bytes above 0x7F do not sign-extend.
uint32_t Little(const std::string& bytes, size_t at, int width) {
    uint32_t value = 0;
    for (int i = 0; i < width; ++i) value |= uint32_t(uint8_t(bytes[at + size_t(i)])) << (8 * i);
    return value;
}

const char* const CARTRIDGES[] = {"sound_all_channels", "demo"};

// The demo comes from the build directory; any other name is resolved by TestRomPath.
std::string CartridgePath(const std::string& name) {
    if (name == "demo") return std::string(ZOLVO_BINARY_DIR) + "/demo/zolvo-demo.gbc";
    return TestRomPath(name);
}

}  // namespace

// Each cartridge runs twice with the same frames and key script, once with --audio. The frame hash
// on stdout, the trace and the serial output must match exactly.
TEST(HeadlessAudio, ListeningChangesNoTraceSerialOrPicture) {
    for (const char* name : CARTRIDGES) {
        SCOPED_TRACE(name);
        std::string dir = TempDir(), rom = Quote(CartridgePath(name));
        std::string common = " --frames 24 --no-save --frame-hash --keys '5:+a 12:-a 16:+b 18:-b'";
        RunResult off = RunHeadless(rom + common + " --trace " + Quote(dir + "/off.trace") + " --serial " +
                                    Quote(dir + "/off.serial"));
        RunResult on = RunHeadless(rom + common + " --trace " + Quote(dir + "/on.trace") + " --serial " +
                                   Quote(dir + "/on.serial") + " --audio " + Quote(dir + "/on.wav"));
        ASSERT_EQ(off.ExitCode, 0) << off.Err;
        ASSERT_EQ(on.ExitCode, 0) << on.Err;
        EXPECT_EQ(on.Out, off.Out);  // the frame hash
        EXPECT_EQ(ReadText(dir + "/on.trace"), ReadText(dir + "/off.trace"));
        EXPECT_EQ(ReadText(dir + "/on.serial"), ReadText(dir + "/off.serial"));
        // A non-empty trace keeps the comparison from passing between two empty files.
        EXPECT_FALSE(ReadText(dir + "/off.trace").empty());
    }
}

// 16-bit PCM, the chosen channels and rate, every sample of the run (the run's
// cycles times the rate, less the converter's delay of 16 samples), the same
// bytes every time.
TEST(HeadlessAudio, WritesTheWholeRunAsWav) {
    // The cases cover the defaults, mono, other rates and the `=` form of the option.
    const struct {
        const char* Options;
        uint32_t Channels, Rate;
    } cases[] = {{"", 2, 44100}, {" --mono", 1, 44100}, {" --sample-rate 8000", 2, 8000},
                 {" --mono --sample-rate=11025", 1, 11025}, {" --sample-rate 22050", 2, 22050}};
    for (auto c : cases) {
        SCOPED_TRACE(c.Options);
        std::string dir = TempDir(), rom = Quote(TestRomPath("sound_all_channels"));
        std::string args = rom + " --frames 60 --no-save" + std::string(c.Options) + " --audio ";
        ASSERT_EQ(RunHeadless(args + Quote(dir + "/a.wav")).ExitCode, 0);
        // A second run with the same options must give a byte-identical file.
        ASSERT_EQ(RunHeadless(args + Quote(dir + "/b.wav")).ExitCode, 0);
        std::string wav = ReadText(dir + "/a.wav");
        EXPECT_EQ(wav, ReadText(dir + "/b.wav"));
        ASSERT_GE(wav.size(), 44u);
        EXPECT_EQ(wav.substr(0, 4), "RIFF");
        EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
        // The RIFF size counts everything after its first 8 bytes. The data size at offset 40
        // counts everything after the 44-byte header.
        EXPECT_EQ(Little(wav, 4, 4), wav.size() - 8);
        EXPECT_EQ(Little(wav, 20, 2), 1u);  // PCM
        EXPECT_EQ(Little(wav, 22, 2), c.Channels);
        EXPECT_EQ(Little(wav, 24, 4), c.Rate);
        EXPECT_EQ(Little(wav, 34, 2), 16u);
        EXPECT_EQ(wav.substr(36, 4), "data");
        EXPECT_EQ(Little(wav, 40, 4), wav.size() - 44);
        // Each sample frame is 2 bytes per channel.
        double frames = double(wav.size() - 44) / (2 * c.Channels);
        // At least the 60 counted frames ran; the first frame after the load
        // is counted late, so up to three frames more may have run.
        double perFrame = 70224.0 / 4194304.0 * c.Rate;
        EXPECT_GE(frames, 60 * perFrame - 17);
        EXPECT_LE(frames, 63 * perFrame);
        int loudest = 0;
        // Every 16-bit sample of every channel is scanned, so a right-sized but silent file fails.
        for (size_t i = 44; i + 1 < wav.size(); i += 2) loudest = std::max(loudest, std::abs(int16_t(Little(wav, i, 2))));
        EXPECT_GT(loudest, 1000);
    }
}

// Each of these rates must end with exit code 2 and an error message naming the option.
TEST(HeadlessAudio, RefusesOtherRates) {
    for (const char* rate : {"48000", "0", "44100x", "-1"}) {
        SCOPED_TRACE(rate);
        RunResult r = RunHeadless(Quote(TestRomPath("sound_all_channels")) + " --audio " + Quote(TempDir() + "/x.wav") +
                                  " --sample-rate " + rate);
        EXPECT_EQ(r.ExitCode, 2);
        EXPECT_NE(r.Err.find("--sample-rate"), std::string::npos) << r.Err;
    }
}

#endif
