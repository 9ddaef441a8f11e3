// zolvo-headless keeps a battery cartridge's save beside it, unless told not to.
#include <gtest/gtest.h>

#include <cstdlib>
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

// Runs the boot counter for a few frames; returns the serial bytes it sent.
// `stderrText` gets what the runner wrote to standard error.
std::string RunBootCounter(const std::string& rom, const std::string& extra, int* exitCode,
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
        EXPECT_EQ(RunBootCounter(rom, "", &code), std::string(1, expected));
        EXPECT_EQ(code, 0);
    }
    std::string before = ReadText(TempDir() + "/boots.sav");
    ASSERT_EQ(before.size(), 8192u);

    // --no-save: the count is not read (starts at 1) and the file is not written.
    EXPECT_EQ(RunBootCounter(rom, "--no-save", &code), std::string(1, '\1'));
    EXPECT_EQ(code, 0);
    EXPECT_EQ(ReadText(TempDir() + "/boots.sav"), before);
    EXPECT_EQ(RunBootCounter(rom, "", &code), std::string(1, '\4'));
}

// A save file whose name is taken by a folder cannot be written: the run says
// so on standard error and still ends normally.
TEST(HeadlessBatterySave, AFailedWriteIsReportedOnStandardError) {
    std::string rom = TempDir() + "/boots.gb";
    fs::copy_file(TestRomPath("battery_boots"), rom);
    fs::create_directory(TempDir() + "/boots.sav.tmp");
    int code = -1;
    std::string errors;
    EXPECT_EQ(RunBootCounter(rom, "", &code, &errors), std::string(1, '\1'));
    EXPECT_EQ(code, 0);
    EXPECT_NE(errors.find("boots.sav"), std::string::npos) << errors;
    EXPECT_FALSE(fs::exists(TempDir() + "/boots.sav"));
}

}  // namespace

#endif
