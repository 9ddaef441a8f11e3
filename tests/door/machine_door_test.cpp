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
