// The front door: where a frame ends, and the end of the machine.
#include <gtest/gtest.h>

#include "door/machine_door.h"
#include "core/machine_state.h"
#include "core/platform.h"
#include "support/test_support.h"
#include "video/pixel_format.h"

namespace {

int FramesEnded = 0;
int FramesEndedShown = 0;

uint32_t LastFrameCycles = 0;

void CountFrameEnd(bool presented, uint32_t cycles) {
    LastFrameCycles = cycles;
    ++FramesEnded;
    FramesEndedShown += presented;
}

void StartWith(const char* rom) {
    FreshMachine();
    FramesEnded = FramesEndedShown = 0;
    Platform.FrameEnded = CountFrameEnd;
    SetDisplayFormat(32, 0xFF0000, 0x00FF00, 0x0000FF, 640);
    StartMachine();
    std::string why;
    ASSERT_TRUE(LoadCartridgeFile(TestRomPath(rom).c_str(), &why)) << why;
}

struct FrameCase {
    const char* Rom;
    FrameEnd End;
    uint64_t Passes;  // of the first frame; 0: not checked
};

TEST(MachineDoor, TheNextFrameIsPresentedLcdOffOrQuiet) {
    const FrameCase cases[] = {
        {"timing_trace", FRAME_PRESENTED, 0},
        // Off-count 2 after the second pass: its first frame ends at pass 70224.
        {"timing_lcd_off", FRAME_LCD_OFF, 70224},
        // Every write of LCDC with bit 7 clear restarts the off-count.
        {"lcd_off_forever", FRAME_QUIET, QUIET_FRAME_PASSES},
    };
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(c.Rom);
        StartWith(c.Rom);
        FrameRun run = RunUntilNextFrame();
        EXPECT_EQ(run.End, c.End);
        if (c.Passes) {
            EXPECT_EQ(run.Passes, c.Passes);
        }
        // Every kind of frame is told to the host once, a quiet one as not shown.
        EXPECT_EQ(FramesEnded, 1);
        EXPECT_EQ(FramesEndedShown, c.End == FRAME_PRESENTED ? 1 : 0);
        EXPECT_EQ(Recorded.FramesPresented, c.End == FRAME_PRESENTED ? 1 : 0);
    }
}

// A shown frame is 144 lines of 459 cycles and 10 of 456; each of its 442
// steps may overshoot by up to an instruction's cycles, of which only the
// part modulo 4 carries into the next step.
TEST(MachineDoor, AFrameTellsTheMachineTimeItTook) {
    StartWith("timing_trace");
    RunUntilNextFrame();  // the first frame starts mid-way
    FrameRun run = RunUntilNextFrame();
    ASSERT_EQ(run.End, FRAME_PRESENTED);
    EXPECT_GE(run.Cycles, 144u * 459 + 10 * 456 - 3);
    EXPECT_LT(run.Cycles, 144u * 459 + 10 * 456 + 442 * 24);
    EXPECT_EQ(LastFrameCycles, run.Cycles);
}

TEST(MachineDoor, RunningStopsAtTheLimitOrWhenPaused) {
    StartWith("lcd_off_forever");
    EXPECT_EQ(RunUntilNextFrame(10).End, FRAME_LIMIT);
    EXPECT_EQ(FramesEnded, 0);  // a run cut short ends no frame
    EXPECT_EQ(RunPasses(25), 25u);
    Machine.Paused.store(1);
    FrameRun run = RunUntilNextFrame();
    EXPECT_EQ(run.End, FRAME_PAUSED);
    EXPECT_EQ(run.Passes, 0u);
    EXPECT_EQ(RunPasses(5), 0u);
}

}  // namespace

namespace {

// An IPS patch of one byte: "PATCH", a record (3-byte offset, 2-byte length,
// the bytes), "EOF".
std::vector<uint8_t> OneBytePatch(uint32_t offset, uint8_t value) {
    return {'P', 'A', 'T', 'C', 'H', uint8_t(offset >> 16), uint8_t(offset >> 8), uint8_t(offset), 0, 1, value,
            'E', 'O', 'F'};
}

struct PatchedHeaderCase {
    const char* Name;
    uint8_t FileSizeCode;     // header byte 0x148 in the file
    uint8_t PatchedSizeCode;  // ... after the patch beside it
    bool Accepted;
};

// The window's check judges the header that will run: the patch beside the
// file applied. With nothing loaded, an unknown ROM size code is refused.
TEST(MachineDoor, ALoadRequestJudgesThePatchedHeader) {
    const PatchedHeaderCase cases[] = {
        {"mended", 0x09, 0x00, true},
        {"broken", 0x00, 0x09, false},
    };
    for (const PatchedHeaderCase& c : cases) {
        SCOPED_TRACE(c.Name);
        FreshMachine();
        StartMachine();
        std::vector<uint8_t> image = MakeRomImage(2, 0x00, 0x00, 0x00, "PATCHED");
        image[0x148] = c.FileSizeCode;
        std::string rom = WriteTempFile(std::string(c.Name) + ".gb", image);
        WriteTempFile(std::string(c.Name) + ".ips", OneBytePatch(0x148, c.PatchedSizeCode));
        std::string why;
        EXPECT_EQ(CheckCartridgeFile(rom.c_str(), &why), c.Accepted) << why;
        EXPECT_EQ(RequestCartridgeLoad(rom.c_str(), &why), c.Accepted) << why;
        ServeHostRequests();
        if (c.Accepted) {
            EXPECT_STREQ(Machine.CartTitle, "PATCHED");
            EXPECT_EQ(Machine.RomImage[0x148], c.PatchedSizeCode);
            EXPECT_EQ(RunningCartridgeFile(), rom);
        } else {
            EXPECT_EQ(why, "Cannot load \"" + rom + "\": its ROM size code 0x09 is unknown.");
            EXPECT_EQ(Machine.RomImage, nullptr);
            EXPECT_EQ(RunningCartridgeFile(), "");
        }
    }
}

// The window thread judged the file against the cartridge it saw running
// (the unknown size code keeps that one's bank count). Taken out before the
// request is served, the load is refused there and reported; the file the
// window thread sees running is never the refused one.
TEST(MachineDoor, ALoadRefusedWhenServedIsReportedAndNotShownAsRunning) {
    FreshMachine();
    StartMachine();
    std::string first = WriteTempFile("first.gb", MakeRomImage(2, 0x00, 0x00, 0x00, "FIRST"));
    std::vector<uint8_t> unknown = MakeRomImage(2, 0x00, 0x00, 0x00, "UNKNOWN");
    unknown[0x148] = 0x09;
    std::string later = WriteTempFile("later.gb", unknown);
    std::string why;
    ASSERT_TRUE(LoadCartridgeFile(first.c_str(), &why)) << why;
    ASSERT_TRUE(RequestCartridgeLoad(later.c_str(), &why)) << why;
    UnloadCartridge();
    ServeHostRequests();
    ASSERT_EQ(Recorded.LoadFailures.size(), 1u);
    EXPECT_EQ(Recorded.LoadFailures[0], "Cannot load \"" + later + "\": its ROM size code 0x09 is unknown.");
    EXPECT_EQ(Machine.LoadPending.load(), 0);
    EXPECT_EQ(RunningCartridgeFile(), "");
}

}  // namespace
