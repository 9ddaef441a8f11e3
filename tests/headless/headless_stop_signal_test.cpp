// zolvo-headless stopped by SIGINT or SIGTERM: the run ends at a frame's end
// and leaves every file it was asked for complete, as after a normal end.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "support/test_support.h"

#ifdef ZOLVO_HEADLESS

namespace fs = std::filesystem;

namespace {

uint32_t Le32(const std::string& bytes, size_t at) {
    return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 | uint32_t(uint8_t(bytes[at + 2])) << 16 |
           uint32_t(uint8_t(bytes[at + 3])) << 24;
}

uintmax_t FileSize(const std::string& path) {
    std::error_code missing;
    uintmax_t size = fs::file_size(path, missing);
    return missing ? 0 : size;
}

// Starts a run that would go on for hours, its standard error in the folder's stderr.txt.
pid_t StartLongRun(const std::string& rom, const std::string& folder) {
    pid_t child = fork();
    if (child == 0) {
        int err = open((folder + "/stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (err >= 0) dup2(err, 2);
        std::string wav = folder + "/run.wav", state = folder + "/run.state";
        execl(ZOLVO_HEADLESS, ZOLVO_HEADLESS, rom.c_str(), "--frames", "100000000", "--keys", "10:+a 12:-a", "--audio",
              wav.c_str(), "--save-state", state.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return child;
}

struct StopCase {
    int Signal;
    int ExitCode;  // the shell's code for a program ended by that signal
    const char* Name;
};

class HeadlessStop : public testing::TestWithParam<StopCase> {};

TEST_P(HeadlessStop, EndsAtAFrameWithEveryFileWhole) {
    const StopCase& c = GetParam();
    std::string folder = TempDir();
    std::string rom = folder + "/keys.gb";
    fs::copy_file(TestRomPath("battery_keys"), rom);
    pid_t child = StartLongRun(rom, folder);
    ASSERT_GT(child, 0);
    // Once a second of sound is on disk, the key script (frames 10 to 12) has run.
    while (FileSize(folder + "/run.wav") < 44 + 44100 * 4) {
        int status;
        ASSERT_EQ(waitpid(child, &status, WNOHANG), 0) << "the run ended by itself";
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(child, c.Signal);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), c.ExitCode);
    std::string err = ReadText(folder + "/stderr.txt");
    EXPECT_NE(err.find(std::string("SIG") + c.Name), std::string::npos) << err;

    // The battery save holds the one press of A the cartridge counted.
    std::string save = ReadText(folder + "/keys.sav");
    ASSERT_EQ(save.size(), 8192u);
    EXPECT_EQ(save[0], 1);

    // The WAV header's sizes describe the file as it is: whole stereo samples.
    std::string wav = ReadText(folder + "/run.wav");
    ASSERT_GT(wav.size(), 44u);
    EXPECT_EQ(wav.compare(0, 4, "RIFF"), 0);
    EXPECT_EQ(Le32(wav, 4), wav.size() - 8);
    EXPECT_EQ(wav.compare(36, 4, "data"), 0);
    EXPECT_EQ(Le32(wav, 40), wav.size() - 44);
    EXPECT_EQ((wav.size() - 44) % 4, 0u);

    // The state loads, and holds the press too: a run from it saves the count.
    fs::remove(folder + "/keys.sav");
    RunResult fromState = RunHeadless("'" + rom + "' --load-state '" + folder + "/run.state' --frames 1");
    EXPECT_EQ(fromState.ExitCode, 0) << fromState.Err;
    save = ReadText(folder + "/keys.sav");
    ASSERT_EQ(save.size(), 8192u);
    EXPECT_EQ(save[0], 1);
}

INSTANTIATE_TEST_SUITE_P(Signals, HeadlessStop,
                         testing::Values(StopCase{SIGINT, 130, "INT"}, StopCase{SIGTERM, 143, "TERM"}),
                         [](const testing::TestParamInfo<StopCase>& info) { return std::string(info.param.Name); });

}  // namespace

#endif
