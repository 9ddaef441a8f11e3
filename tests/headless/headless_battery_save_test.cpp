// zolvo-headless keeps a battery cartridge's save beside it, unless told not to.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/test_support.h"

#ifdef ZOLVO_HEADLESS

namespace fs = std::filesystem;

namespace {

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs a cartridge for a few frames; returns the serial bytes it sent.
// `stderrText` gets what the runner wrote to standard error.
std::string RunCartridge(const std::string& rom, const std::string& extra, int* exitCode,
                           std::string* stderrText = nullptr) {
    std::string serial = TempDir() + "/serial.bin";
    std::string errors = TempDir() + "/stderr.txt";
    std::string command = std::string("\"") + ZOLVO_HEADLESS + "\" \"" + rom + "\" --frames 3 --serial \"" + serial +
                          "\" " + extra + " 2>\"" + errors + "\"";
    int status = std::system(command.c_str());
    *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (stderrText) *stderrText = ReadText(errors);
    return ReadText(serial);
}

TEST(HeadlessBatterySave, CountsAcrossRunsAndNoSaveLeavesTheFileAlone) {
    std::string rom = TempDir() + "/boots.gb";
    fs::copy_file(TestRomPath("battery_boots"), rom);
    int code = -1;
    for (char expected : {'\1', '\2', '\3'}) {
        EXPECT_EQ(RunCartridge(rom, "", &code), std::string(1, expected));
        EXPECT_EQ(code, 0);
    }
    std::string before = ReadText(TempDir() + "/boots.sav");
    ASSERT_EQ(before.size(), 8192u);

    // --no-save: the count is not read (starts at 1) and the file is not written.
    EXPECT_EQ(RunCartridge(rom, "--no-save", &code), std::string(1, '\1'));
    EXPECT_EQ(code, 0);
    EXPECT_EQ(ReadText(TempDir() + "/boots.sav"), before);
    EXPECT_EQ(RunCartridge(rom, "", &code), std::string(1, '\4'));
}

// A save file whose name is taken by a folder cannot be written: the run says
// so on standard error and still ends normally.
TEST(HeadlessBatterySave, AFailedWriteIsReportedOnStandardError) {
    std::string rom = TempDir() + "/boots.gb";
    fs::copy_file(TestRomPath("battery_boots"), rom);
    fs::create_directory(TempDir() + "/boots.sav.tmp");
    int code = -1;
    std::string errors;
    EXPECT_EQ(RunCartridge(rom, "", &code, &errors), std::string(1, '\1'));
    EXPECT_EQ(code, 0);
    EXPECT_NE(errors.find("boots.sav"), std::string::npos) << errors;
    EXPECT_FALSE(fs::exists(TempDir() + "/boots.sav"));
}


std::string Bytes(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The clock block of a save: running and latched registers as 32-bit words,
// then the stamp as 64 bits.
std::vector<uint8_t> ClockBlock(const std::vector<uint8_t>& running, int64_t stamp) {
    std::vector<uint8_t> block;
    for (int copy = 0; copy < 2; ++copy)
        for (uint8_t v : running)
            for (int i = 0; i < 4; ++i) block.push_back(i == 0 ? v : 0);
    for (int i = 0; i < 8; ++i) block.push_back(uint8_t(uint64_t(stamp) >> (8 * i)));
    return block;
}

// A cartridge with a clock and no RAM: --no-save starts the clock at 0 and
// leaves the save alone; a run with saves reads the clock and writes it back
// alone, stamped with the host time at the end of the run.
TEST(HeadlessBatterySave, TheClockComesFromTheSaveUnlessNoSave) {
    std::string rom = TempDir() + "/clock.gb";
    std::string save = TempDir() + "/clock.sav";
    fs::copy_file(TestRomPath("rtc_show"), rom);
    // Stamped far ahead of the host's clock, so that no closed time is added.
    const int64_t future = int64_t(4'000'000'000);
    const std::string saved = Bytes(ClockBlock({0x05, 0x06, 0x07, 0x08, 0x01}, future));
    {
        std::ofstream out(save, std::ios::binary);
        out << saved;
    }
    int code = -1;
    EXPECT_EQ(RunCartridge(rom, "--no-save", &code), "00 00 00 00 00 \nDONE\n");
    EXPECT_EQ(code, 0);
    EXPECT_EQ(ReadText(save), saved);

    int64_t before = int64_t(std::time(nullptr));
    EXPECT_EQ(RunCartridge(rom, "", &code), "05 06 07 08 01 \nDONE\n");
    int64_t after = int64_t(std::time(nullptr));
    EXPECT_EQ(code, 0);
    std::string written = ReadText(save);
    ASSERT_EQ(written.size(), 48u);
    EXPECT_EQ(written.substr(0, 40), saved.substr(0, 40)) << "three frames: no second passed";
    int64_t stamp = 0;
    for (int i = 0; i < 8; ++i) stamp |= int64_t(uint8_t(written[40 + i])) << (8 * i);
    EXPECT_GE(stamp, before);
    EXPECT_LE(stamp, after);
}

}  // namespace

#endif
