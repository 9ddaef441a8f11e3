// The demo cartridge, run through zolvo-headless with scripted input, in its
// colour and its monochrome image. The demo reports every change of its state
// over the serial port as a line "X=xx Y=yy S=ssss B=bbbb P=p C=c R=r" (player
// position in OAM coordinates, score and best score as BCD digits, colour
// scheme, character, scrolling on) after a banner naming the machine and
// whether a save was found. The expected lines follow from the demo's rules:
// the player starts at X 0x50, Y 0x60 (standing on the grass), moves one pixel
// per frame held, X stays within 0x08..0xA0 and Y within 0x20..0x60; A starts
// a 24-frame jump and scores a point; B steps the scheme 0..3, Select the
// character 0..2, Start toggles the scrolling.
//
// Frame arithmetic: an event of frame N is applied once N frames have been
// shown; the demo reads the pad once per frame, in the VBlank that follows
// each shown frame. A key pressed at frame N and released at frame M is thus
// seen by M - N reads.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_support.h"

#ifdef ZOLVO_HEADLESS

namespace fs = std::filesystem;

namespace {

struct DemoImage {
    const char* File;
    const char* Machine;  // as the banner names it
};

void PrintTo(const DemoImage& image, std::ostream* out) { *out << image.File; }

const DemoImage DEMO_IMAGES[] = {
    {"zolvo-demo.gbc", "COLOUR"},
    {"zolvo-demo-mono.gb", "MONO"},
};

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

struct RunResult {
    int ExitCode = -1;
    std::string Serial;
    std::string Errors;
};

// Runs zolvo-headless on `rom` for `frames` frames with the key script.
RunResult RunHeadless(const std::string& rom, int frames, const std::string& keys) {
    std::string serial = TempDir() + "/serial.txt";
    std::string errors = TempDir() + "/stderr.txt";
    fs::remove(serial);
    std::string command = std::string("\"") + ZOLVO_HEADLESS + "\" \"" + rom + "\" --frames " +
                          std::to_string(frames) + " --serial \"" + serial + "\"";
    if (!keys.empty()) command += " --keys \"" + keys + "\"";
    command += " 2>\"" + errors + "\"";
    int status = std::system(command.c_str());
    RunResult result;
    result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.Serial = ReadText(serial);
    result.Errors = ReadText(errors);
    return result;
}

// A copy of the demo image in the test's own folder, so that its save file
// lands there and never in the build tree.
std::string CopyDemo(const DemoImage& image) {
    std::string source = std::string(ZOLVO_BINARY_DIR) + "/demo/" + image.File;
    std::string target = TempDir() + "/" + image.File;
    fs::remove(target);
    fs::copy_file(source, target);
    return target;
}

std::string SavePathOf(const std::string& rom) { return fs::path(rom).replace_extension(".sav").string(); }

// The state line the demo sends.
std::string StateLine(int x, int y, int score, int best, int scheme = 0, int character = 0, int running = 1) {
    char text[64];
    std::snprintf(text, sizeof text, "X=%02X Y=%02X S=%04d B=%04d P=%d C=%d R=%d", x, y, score, best, scheme,
                  character, running);
    return text;
}

// The demo's jump: heights above the ground, one per frame.
const int JUMP_HEIGHTS[24] = {4, 7, 10, 13, 15, 18, 19, 21, 22, 23, 24, 24, 24, 24, 23, 22, 21, 19, 18, 15, 13, 10, 7, 4};

const int START_X = 0x50;
const int GROUND_Y = 0x60;

class DemoRun : public ::testing::TestWithParam<DemoImage> {};

TEST_P(DemoRun, StartsWithTheBannerAndTheStartingState) {
    std::string rom = CopyDemo(GetParam());
    RunResult run = RunHeadless(rom, 10, "");
    ASSERT_EQ(run.ExitCode, 0) << run.Errors;
    EXPECT_EQ(run.Serial, std::string("ZOLVO DEMO ") + GetParam().Machine + "\nSAVE NEW\n" +
                              StateLine(START_X, GROUND_Y, 0, 0) + "\n");
}

struct InputCase {
    const char* Name;
    const char* Keys;
    int Frames;
    std::string LastLine;  // the state after the script
    size_t Lines;          // state lines sent (each one a change)
};

// One key held for a while moves the player one pixel per frame; buttons
// change one thing each per press.
const InputCase INPUT_CASES[] = {
    {"RightFor60Frames", "30:+right 90:-right", 100, StateLine(START_X + 60, GROUND_Y, 0, 0), 61},
    {"LeftFor20Frames", "30:+left 50:-left", 60, StateLine(START_X - 20, GROUND_Y, 0, 0), 21},
    {"LeftStopsAtTheEdge", "10:+left 200:-left", 210, StateLine(0x08, GROUND_Y, 0, 0), 0x50 - 0x08 + 1},
    {"UpFor10Frames", "30:+up 40:-up", 50, StateLine(START_X, GROUND_Y - 10, 0, 0), 11},
    {"DownStopsOnTheGround", "30:+down 40:-down", 50, StateLine(START_X, GROUND_Y, 0, 0), 1},
    {"EventsInAnyOrder", "90:-right,30:+right", 100, StateLine(START_X + 60, GROUND_Y, 0, 0), 61},
    {"BStepsTheScheme", "30:+b 31:-b 40:+b 41:-b", 50, StateLine(START_X, GROUND_Y, 0, 0, 2), 3},
    {"BWrapsAfterFourSchemes", "30:+b 31:-b 32:+b 33:-b 34:+b 35:-b 36:+b 37:-b 38:+b 39:-b", 50,
     StateLine(START_X, GROUND_Y, 0, 0, 1), 6},
    {"SelectWrapsAfterThreeCharacters", "30:+select 31:-select 32:+select 33:-select 34:+select 35:-select", 50,
     StateLine(START_X, GROUND_Y, 0, 0, 0, 0), 4},
    {"StartStopsTheScroll", "30:+start 31:-start", 50, StateLine(START_X, GROUND_Y, 0, 0, 0, 0, 0), 2},
    {"StartTwiceRestartsIt", "30:+start 31:-start 40:+start 41:-start", 50, StateLine(START_X, GROUND_Y, 0, 0), 3},
    // 24 frames in the air, but the four frames at the top share one line
    {"HeldAJumpsOnce", "30:+a 100:-a", 110, StateLine(START_X, GROUND_Y, 1, 1), 1 + 21 + 1},
};

TEST_P(DemoRun, InputChangesTheReportedState) {
    std::string rom = CopyDemo(GetParam());
    for (const InputCase& c : INPUT_CASES) {
        SCOPED_TRACE(c.Name);
        fs::remove(SavePathOf(rom));
        RunResult run = RunHeadless(rom, c.Frames, c.Keys);
        ASSERT_EQ(run.ExitCode, 0) << run.Errors;
        std::vector<std::string> lines = Lines(run.Serial);
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(lines.back(), c.LastLine);
        EXPECT_EQ(lines.size() - 2, c.Lines);  // after the banner and the save line
    }
}

// A press of A: 24 frames in the air, a line for every frame whose height
// differs from the frame before, then back on the ground; the point counts
// from the first frame of the jump.
TEST_P(DemoRun, AJumpFollowsTheJumpCurveAndScores) {
    std::string rom = CopyDemo(GetParam());
    RunResult run = RunHeadless(rom, 70, "30:+a 31:-a");
    ASSERT_EQ(run.ExitCode, 0) << run.Errors;
    std::vector<std::string> expected = {std::string("ZOLVO DEMO ") + GetParam().Machine, "SAVE NEW",
                                         StateLine(START_X, GROUND_Y, 0, 0)};
    for (int height : JUMP_HEIGHTS)
        if (expected.back() != StateLine(START_X, GROUND_Y - height, 1, 1))
            expected.push_back(StateLine(START_X, GROUND_Y - height, 1, 1));
    expected.push_back(StateLine(START_X, GROUND_Y, 1, 1));
    EXPECT_EQ(Lines(run.Serial), expected);
}

// The best score goes to battery RAM (signature "ZLV1", best as BCD low byte
// first, check byte low ^ high ^ 0x5A) and comes back on the next run.
TEST_P(DemoRun, TheBestScoreSurvivesTheNextRun) {
    std::string rom = CopyDemo(GetParam());
    std::string save = SavePathOf(rom);
    fs::remove(save);

    RunResult first = RunHeadless(rom, 130, "30:+a 31:-a 60:+a 61:-a 90:+a 91:-a");
    ASSERT_EQ(first.ExitCode, 0) << first.Errors;
    EXPECT_EQ(Lines(first.Serial).back(), StateLine(START_X, GROUND_Y, 3, 3));
    std::string saved = ReadText(save);
    ASSERT_EQ(saved.size(), 8192u);
    EXPECT_EQ(saved.substr(0, 7), std::string("ZLV1\x03\x00\x59", 7));

    RunResult second = RunHeadless(rom, 10, "");
    ASSERT_EQ(second.ExitCode, 0) << second.Errors;
    EXPECT_EQ(second.Serial, std::string("ZOLVO DEMO ") + GetParam().Machine + "\nSAVE FOUND\n" +
                                 StateLine(START_X, GROUND_Y, 0, 3) + "\n");

    // A lower score leaves the best alone, in the report and in the file.
    RunResult third = RunHeadless(rom, 70, "30:+a 31:-a");
    ASSERT_EQ(third.ExitCode, 0) << third.Errors;
    EXPECT_EQ(Lines(third.Serial).back(), StateLine(START_X, GROUND_Y, 1, 3));
    EXPECT_EQ(ReadText(save).substr(0, 7), std::string("ZLV1\x03\x00\x59", 7));
}

// A save whose check byte does not match is not trusted: the demo starts a
// new one with best score 0.
TEST_P(DemoRun, ADamagedSaveStartsOver) {
    std::string rom = CopyDemo(GetParam());
    std::string damaged(8192, '\0');
    damaged.replace(0, 7, std::string("ZLV1\x42\x00\x00", 7));
    std::ofstream(SavePathOf(rom), std::ios::binary) << damaged;
    RunResult run = RunHeadless(rom, 10, "");
    ASSERT_EQ(run.ExitCode, 0) << run.Errors;
    EXPECT_EQ(run.Serial, std::string("ZOLVO DEMO ") + GetParam().Machine + "\nSAVE NEW\n" +
                              StateLine(START_X, GROUND_Y, 0, 0) + "\n");
    EXPECT_EQ(ReadText(SavePathOf(rom)).substr(0, 7), std::string("ZLV1\x00\x00\x5A", 7));
}

INSTANTIATE_TEST_SUITE_P(BothImages, DemoRun, ::testing::ValuesIn(DEMO_IMAGES),
                         [](const ::testing::TestParamInfo<DemoImage>& info) {
                             return std::string(info.param.Machine) == "MONO" ? "Monochrome" : "Colour";
                         });

// Malformed key scripts are refused before anything runs.
TEST(DemoKeysOption, MalformedScriptsAreRefused) {
    std::string rom = CopyDemo(DEMO_IMAGES[0]);
    const char* scripts[] = {"30:+jump", "x:+a", "30+a", "30:a", ":+a", "30:", "99999999999999999999999:+a"};
    for (const char* script : scripts) {
        SCOPED_TRACE(script);
        RunResult run = RunHeadless(rom, 5, script);
        EXPECT_EQ(run.ExitCode, 2);
        EXPECT_NE(run.Errors.find("bad key event"), std::string::npos) << run.Errors;
        EXPECT_EQ(run.Serial, "");
    }
}

}  // namespace

#endif  // ZOLVO_HEADLESS
