// The zolvo-headless program: its trace, frame and pass bounds, serial
// output, bench figures and its answers to bad options and cartridges.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_support.h"

#ifdef ZOLVO_HEADLESS

namespace {

// Built by appending: GCC 12 warns falsely (-Wrestrict) on "'" + string + "'".
std::string Rom(const std::string& name) {
    std::string quoted = "'";
    quoted += TestRomPath(name);
    quoted += '\'';
    return quoted;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The four bytes at `pc` of the assembled cartridge, as the trace shows them.
std::string PcMem(const std::vector<uint8_t>& rom, uint16_t pc) {
    char text[16];
    std::snprintf(text, sizeof text, "%02X,%02X,%02X,%02X", rom[pc], rom[pc + 1], rom[pc + 2], rom[pc + 3]);
    return text;
}

struct TraceRow {
    uint16_t Sp, Pc;
    int Ime;
    uint8_t If, Stat;
};

std::string TraceLine(const std::vector<uint8_t>& rom, const TraceRow& row) {
    char text[160];
    std::snprintf(text, sizeof text,
                  "A:01 F:80 B:00 C:00 D:FF E:56 H:00 L:0D SP:%04X PC:%04X PCMEM:%s IME:%d IF:%02X IE:00 "
                  "LY:00 STAT:%02X DIV:00 TIMA:00",
                  row.Sp, row.Pc, PcMem(rom, row.Pc).c_str(), row.Ime, row.If, row.Stat);
    return text;
}

// timing_trace: NOP at 0x100, JP 0x150, EI, NOP, then the post-boot VBlank
// request (IF 0xE1) is served: PC 0x0040 with 0x0152 pushed (SP 0xFFFC), IF
// 0xE0, IME 0; RETI returns, one NOP runs before its enable takes effect, and
// HALT at 0x153 with IME 1 runs again every pass. The registers keep their
// post-boot values (AF 0x0180, BC 0, DE 0xFF56, HL 0x000D); STAT is the reset's
// 0x81 before the first pass's step into mode 3 (0x83), which lasts 175 cycles,
// longer than all these passes together, as DIV's 256 cycles are.
const TraceRow TRACE_ROWS[] = {
    {0xFFFE, 0x0100, 0, 0xE1, 0x81}, {0xFFFE, 0x0101, 0, 0xE1, 0x83}, {0xFFFE, 0x0150, 0, 0xE1, 0x83},
    {0xFFFE, 0x0151, 0, 0xE1, 0x83}, {0xFFFC, 0x0040, 0, 0xE0, 0x83}, {0xFFFE, 0x0152, 0, 0xE0, 0x83},
    {0xFFFE, 0x0153, 1, 0xE0, 0x83}, {0xFFFE, 0x0153, 1, 0xE0, 0x83}, {0xFFFE, 0x0153, 1, 0xE0, 0x83},
};

std::vector<uint8_t> ReadRom(const std::string& name) {
    std::string text = ReadText(TestRomPath(name));
    return std::vector<uint8_t>(text.begin(), text.end());
}

}  // namespace

TEST(HeadlessRunner, TraceShowsEachInstructionBeforeItsFetch) {
    std::vector<uint8_t> rom = ReadRom("timing_trace");
    ASSERT_GE(rom.size(), 0x200u);
    RunResult run = RunHeadless(Rom("timing_trace") + " --trace - --max-passes 9");
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    std::vector<std::string> lines = Lines(run.Out);
    ASSERT_EQ(lines.size(), 9u);
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i], TraceLine(rom, TRACE_ROWS[i])) << "line " << i;
}

TEST(HeadlessRunner, TraceStartSkipsLinesAndMaxPassesEndsTheRun) {
    std::vector<uint8_t> rom = ReadRom("timing_trace");
    std::string path = TempDir() + "/trace.txt";
    RunResult run = RunHeadless(Rom("timing_trace") + " --trace '" + path + "' --trace-start 4 --max-passes 6 --bench");
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    std::vector<std::string> lines = Lines(ReadText(path));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], TraceLine(rom, TRACE_ROWS[4]));  // the pass after the dispatch
    EXPECT_EQ(lines[1], TraceLine(rom, TRACE_ROWS[5]));
    EXPECT_NE(run.Out.find("instructions 6\n"), std::string::npos) << run.Out;
}

// timing_lcd_off switches the LCD off in pass 2 (off-count 1, made 2 by that
// pass's own sequencer step), so a frame is counted every 70224 passes from
// pass 70224 on: two frames take 140448 passes.
TEST(HeadlessRunner, WithTheLcdOffEvery70224PassesCountAsAFrame) {
    RunResult run = RunHeadless(Rom("timing_lcd_off") + " --frames 2 --bench");
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    std::vector<std::string> lines = Lines(run.Out);
    ASSERT_EQ(lines.size(), 5u) << run.Out;
    EXPECT_EQ(lines[0], "frames 2");
    EXPECT_EQ(lines[1], "instructions 140448");
    EXPECT_EQ(lines[2].rfind("seconds ", 0), 0u);
    EXPECT_EQ(lines[3].rfind("fps ", 0), 0u);
    EXPECT_EQ(lines[4].rfind("speed ", 0), 0u);
}

// lcd_off_forever writes LCDC with bit 7 clear again and again, which keeps
// restarting the off-count: neither kind of frame ever comes, and each 70224
// passes without one count as a frame of their own.
TEST(HeadlessRunner, FramesEndsForACartridgeThatNeverEndsAFrame) {
    RunResult run = RunHeadless(Rom("lcd_off_forever") + " --frames 3 --bench");
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    std::vector<std::string> lines = Lines(run.Out);
    ASSERT_GE(lines.size(), 2u) << run.Out;
    EXPECT_EQ(lines[0], "frames 3");
    EXPECT_EQ(lines[1], "instructions 210672");
}

// A state saved at the end of one run of the demo and loaded into a second
// continues it exactly, with scripted keys: the trace, the serial bytes and the
// last picture are those of one run as long as both. The right button, held
// at the save, is held again from the second run's start: the keys are the
// player's, and a state does not hold them.
TEST(HeadlessRunner, AStateCarriesTheDemoFromOneRunIntoTheNext) {
    std::string dir = TempDir();
    std::string demo = "'" + std::string(ZOLVO_BINARY_DIR) + "/demo/zolvo-demo.gbc' --no-save";
    auto files = [&](const char* n) {
        return std::string(" --trace '") + dir + "/trace" + n + "' --serial '" + dir + "/serial" + n + "'";
    };
    std::string state = "'" + dir + "/demo.ss1'";
    RunResult first = RunHeadless(demo + " --frames 6 --keys '2:+right'" + files("1") + " --save-state " + state);
    RunResult second =
        RunHeadless(demo + " --frames 6 --keys '0:+right 1:+a 3:-a 4:-right'" + files("2") + " --load-state " + state + " --frame-hash");
    RunResult whole = RunHeadless(demo + " --frames 12 --keys '2:+right 7:+a 9:-a 10:-right'" + files("3") + " --frame-hash");
    ASSERT_EQ(first.ExitCode, 0) << first.Err;
    ASSERT_EQ(second.ExitCode, 0) << second.Err;
    ASSERT_EQ(whole.ExitCode, 0) << whole.Err;
    EXPECT_TRUE(ReadText(dir + "/trace1") + ReadText(dir + "/trace2") == ReadText(dir + "/trace3"));
    EXPECT_EQ(ReadText(dir + "/serial1") + ReadText(dir + "/serial2"), ReadText(dir + "/serial3"));
    EXPECT_EQ(Lines(second.Out).back(), Lines(whole.Out).back());
}

TEST(HeadlessRunner, ABadStateEndsWithExitCode1) {
    std::string state = WriteTempFile("bad.ss1", std::vector<uint8_t>(100, 0x5A));
    RunResult run = RunHeadless(Rom("timing_trace") + " --frames 1 --load-state '" + state + "'");
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Err.find("not a machine state"), std::string::npos) << run.Err;
}

// --model chooses the machine model; a state saved in one model is refused in
// the other with the message naming both, as a wrong choice of model (exit 2,
// as for a recording). Version 3 states name the console model
// (door/save_state.h).
TEST(HeadlessRunner, TheModelOptionAndStatesOfEachModel) {
    RunResult wrong = RunHeadless(Rom("timing_trace") + " --model=gameboy");
    EXPECT_EQ(wrong.ExitCode, 2);
    EXPECT_NE(wrong.Err.find("--model must be zolvo or console, not \"gameboy\""), std::string::npos) << wrong.Err;

    std::string dir = TempDir();
    struct Saved {
        const char* Option;
        const char* File;
        uint8_t Version;
    };
    const Saved saved[] = {{"", "zolvo.ss1", 2}, {" --model zolvo", "zolvo-named.ss1", 2}, {" --model console", "console.ss1", 3}};
    for (const Saved& s : saved) {
        RunResult run = RunHeadless(Rom("timing_trace") + s.Option + " --frames 2 --save-state '" + dir + "/" + s.File + "'");
        ASSERT_EQ(run.ExitCode, 0) << run.Err;
        EXPECT_EQ(uint8_t(ReadText(dir + "/" + s.File).at(8)), s.Version) << s.File;
    }
    EXPECT_TRUE(ReadText(dir + "/zolvo-named.ss1") == ReadText(dir + "/zolvo.ss1"));  // the default is the Zolvo model
    struct Load {
        const char* Option;
        const char* File;
        int ExitCode;
        const char* Says;
    };
    const Load loads[] = {
        {" --model console", "console.ss1", 0, ""},
        {"", "zolvo.ss1", 0, ""},
        {"", "console.ss1", 2, "The state was saved in the console model; the machine runs the Zolvo model."},
        {" --model console", "zolvo.ss1", 2, "The state was saved in the Zolvo model; the machine runs the console model."},
    };
    for (const Load& l : loads) {
        SCOPED_TRACE(std::string(l.File) + l.Option);
        RunResult run = RunHeadless(Rom("timing_trace") + l.Option + " --frames 1 --load-state '" + dir + "/" + l.File + "'");
        EXPECT_EQ(run.ExitCode, l.ExitCode) << run.Err;
        EXPECT_NE(run.Err.find(l.Says), std::string::npos) << run.Err;
    }
}

TEST(HeadlessRunner, FramesCountsPresentedFrames) {
    RunResult run = RunHeadless(Rom("timing_trace") + " --frames 3 --bench");
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(Lines(run.Out).at(0), "frames 3");
}

// The same report as TimingCartridges.StopAndTheSpeedSwitch, through the program.
TEST(HeadlessRunner, SerialWritesEverySentByte) {
    const std::string expected = "7E 01 01 81 \n00 FF \n0A \n01 FF FE \n00 FF FE \nDONE\n";
    RunResult toStdout = RunHeadless(Rom("timing_speed") + " --serial - --frames 30");
    EXPECT_EQ(toStdout.ExitCode, 0) << toStdout.Err;
    EXPECT_EQ(toStdout.Out, expected);
    std::string path = TempDir() + "/serial.bin";
    RunResult toFile = RunHeadless(Rom("timing_speed") + " --serial '" + path + "' --frames 30");
    EXPECT_EQ(toFile.ExitCode, 0) << toFile.Err;
    EXPECT_EQ(ReadText(path), expected);
}

TEST(HeadlessRunner, BadOptionsEndWithExitCode2) {
    const char* cases[] = {
        "--frames 3",                      // no cartridge
        "ROM --no-such-option",            // unknown option
        "ROM --frames",                    // missing value
        "ROM --frames ten",                // not a number
        "ROM --max-passes -4",             // not a whole number
        "ROM --bench=1",                   // a flag takes no value
        "ROM ROM",                         // two cartridges
        "ROM --model gameboy",             // no such machine model
        "ROM --model",                     // a model missing
    };
    for (const char* args : cases) {
        std::string line = args;
        for (size_t at; (at = line.find("ROM")) != std::string::npos;) line.replace(at, 3, Rom("timing_trace"));
        RunResult run = RunHeadless(line);
        EXPECT_EQ(run.ExitCode, 2) << args;
        EXPECT_NE(run.Err.find("zolvo-headless: "), std::string::npos) << args;
        EXPECT_TRUE(run.Out.empty()) << args;
    }
}

TEST(HeadlessRunner, HelpListsTheOptions) {
    RunResult run = RunHeadless("--help");
    EXPECT_EQ(run.ExitCode, 0);
    for (const char* option : {"--frames", "--serial", "--bench", "--max-passes", "--trace", "--trace-start", "--model"})
        EXPECT_NE(run.Out.find(option), std::string::npos) << option;
}

TEST(HeadlessRunner, ACartridgeThatCannotBeLoadedEndsWithExitCode1) {
    std::string shortFile = WriteTempFile("short.gb", std::vector<uint8_t>(64, 0));
    std::string missing = TempDir() + "/missing.gb";
    for (const std::string& path : {shortFile, missing}) {
        RunResult run = RunHeadless("'" + path + "' --frames 1");
        EXPECT_EQ(run.ExitCode, 1) << path;
        EXPECT_NE(run.Err.find(path), std::string::npos) << run.Err;
        EXPECT_TRUE(run.Out.empty());
    }
}

#endif  // ZOLVO_HEADLESS
