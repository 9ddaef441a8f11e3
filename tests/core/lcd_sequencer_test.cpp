// The LCD timing sequencer, driven directly: each tick adds cycles to
// ModeCycles, as the loop does after each instruction, and runs one sequencer pass.
#include <gtest/gtest.h>

#include <vector>

#include "core/core_machine.h"
#include "core/lcd_sequencer.h"
#include "core/platform.h"
#include "core/machine_state.h"
#include "memory/address_space.h"
#include "support/test_support.h"

using namespace core_tests;

namespace {

// Reads and writes the MemoryImage byte directly, so none of WriteByte's register handling runs;
// the tests call WriteByte where that handling matters, as for LCDC and the HDMA registers.
uint8_t& Io(uint16_t address) { return Machine.MemoryImage[address]; }

// StepCycles is set before the pass because the sequencer uses it, e.g. as TileColumnCycles on
// entering mode 3; the uint16_t cast wraps ModeCycles rather than widening it.
void Tick(uint8_t cycles) {
    Machine.StepCycles = cycles;
    Machine.ModeCycles = uint16_t(Machine.ModeCycles + cycles);
    LcdSequencerPass();
}

// Ticks until the sequencer wraps to record 0 (the start of a full frame).
void RunToFrameStart(uint8_t cycles) {
    // Starting from the current record means a call made at record 0 runs a whole frame instead of
    // returning at once; only a change into record 0 ends it.
    int previous = Machine.ModeIndex;
    for (;;) {
        Tick(cycles);
        if (Machine.ModeIndex == 0 && previous != 0) return;
        previous = Machine.ModeIndex;
    }
}

// Ticks through one whole frame from record 0, counting LCD status requests.
int CountStatRequestsInAFrame(uint8_t stat) {
    // The frame starts at record 0 before the enables are set, so the request made on entering
    // record 0 falls outside the count.
    RunToFrameStart(4);
    Io(REG_IE) = INT_LCDSTAT;
    Io(REG_IF) = 0;
    // Keeps STAT's low three bits, the mode and the LY=LYC flag, and replaces the enable bits with
    // stat.
    Io(REG_STAT) = uint8_t(stat | (Io(REG_STAT) & 7));
    // Record 0's own request happened before the count began: count the wrap at the end instead.
    int count = 0;
    int previous = Machine.ModeIndex;
    for (;;) {
        Tick(4);
        // IF is cleared after every tick, so one tick adds at most one even if several sources
        // request in it.
        if (Io(REG_IF) & INT_LCDSTAT) ++count;
        Io(REG_IF) = 0;
        if (Machine.ModeIndex == 0 && previous != 0) return count;
        previous = Machine.ModeIndex;
    }
}

}  // namespace

TEST(LcdSequencer, ModeTableListsOneFrameOfSteps) {
    for (int line = 0; line < 144; ++line) {
        EXPECT_EQ(ModeTable[3 * line].Mode, 2);
        EXPECT_EQ(ModeTable[3 * line + 1].Mode, 3);
        EXPECT_EQ(ModeTable[3 * line + 2].Mode, 0);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(ModeTable[3 * line + i].Line, line);
            EXPECT_EQ(ModeTable[3 * line + i].Pad, 0);
        }
    }
    for (int line = 144; line <= 153; ++line) {
        EXPECT_EQ(ModeTable[432 + line - 144].Mode, 1);
        EXPECT_EQ(ModeTable[432 + line - 144].Line, line);
    }
    EXPECT_EQ(ModeTable[442].Mode, 9);
    EXPECT_EQ(ModeTable[442].Line, 9);
    EXPECT_EQ(sizeof(ModeStep), 4u);
}

// With one cycle per tick no overshoot is carried, so every record lasts its length.
TEST(LcdSequencer, EachRecordLastsItsLength) {
    StartProgram({});
    // The reset leaves ModeDuration 1 and ModeCycles 3, so one more cycle makes 4, past the
    // duration, and the pass steps on.
    Tick(1);  // the reset's values step straight to record 1, mode 3 of line 0
    ASSERT_EQ(Machine.ModeIndex, 1);
    EXPECT_EQ(Machine.ModeType, 3);
    EXPECT_EQ(Machine.PrevModeType, 2);
    RunToFrameStart(1);
    // A record's length is the count of one-cycle ticks from entering it to leaving it; the loop
    // ends once record 441 is measured, on the wrap back to 0.
    std::vector<int> lengths(442, 0);
    int index = 0, ticks = 0;
    while (true) {
        Tick(1);
        ++ticks;
        if (Machine.ModeIndex != index) {
            lengths[index] = ticks;
            ticks = 0;
            index = Machine.ModeIndex;
            if (index == 0) break;
        }
    }
    for (int line = 0; line < 144; ++line) {
        EXPECT_EQ(lengths[3 * line], 82) << line;
        EXPECT_EQ(lengths[3 * line + 1], 175) << line;
        EXPECT_EQ(lengths[3 * line + 2], 202) << line;
    }
    for (int i = 432; i < 442; ++i) EXPECT_EQ(lengths[i], 456) << i;
}

TEST(LcdSequencer, OnlyTheOvershootModuloFourIsCarried) {
    struct Case {
        uint16_t Cycles;
        uint16_t Carried;
    };
    // The carry is the cycles past the duration modulo 4: 97 is 15 past 82 and 15 % 4 = 3; 100 is
    // 18 past, giving 2.
    const Case cases[] = {{82, 0}, {83, 1}, {95, 1}, {97, 3}, {100, 2}};
    for (const Case& c : cases) {
        StartProgram({});
        Machine.ModeIndex = 0;
        Machine.ModeType = 2;
        Machine.ModeDuration = 82;
        Machine.ModeCycles = c.Cycles;
        LcdSequencerPass();
        EXPECT_EQ(Machine.ModeIndex, 1);
        EXPECT_EQ(Machine.ModeCycles, c.Carried) << c.Cycles;
    }
}

// One cycle short of the duration, the pass leaves both the record and its cycle count as they
// are.
TEST(LcdSequencer, NoStepBeforeTheDurationIsReached) {
    StartProgram({});
    Machine.ModeIndex = 3;
    Machine.ModeType = 2;
    Machine.ModeDuration = 82;
    Machine.ModeCycles = 81;
    LcdSequencerPass();
    EXPECT_EQ(Machine.ModeIndex, 3);
    EXPECT_EQ(Machine.ModeCycles, 81);
}

// The stale mode 1 in STAT's low bits becomes mode 2, and with LY back at 0 matching LYC the flag
// in bit 2 is set.
TEST(LcdSequencer, AfterLine153TheFrameStartsAgainAtLine0) {
    StartProgram({});
    Machine.ModeIndex = 441;
    Machine.ModeType = 1;
    Machine.ModeDuration = 456;
    Machine.ModeCycles = 456;
    Io(REG_LY) = 153;
    Io(REG_LYC) = 0;
    Io(REG_STAT) = 0x01;
    LcdSequencerPass();
    EXPECT_EQ(Machine.ModeIndex, 0);
    EXPECT_EQ(Machine.ModeType, 2);
    EXPECT_EQ(Machine.PrevModeType, 1);
    EXPECT_EQ(Machine.ModeDuration, 82);
    EXPECT_EQ(Io(REG_LY), 0);
    EXPECT_EQ(Io(REG_STAT), 0x06);  // mode 2, LY = LYC
}

TEST(LcdSequencer, StatRequestsPerFrameBySource) {
    struct Case {
        uint8_t Stat;
        int Requests;
    };
    // LYC stays 0 with bit 6 set: one match per frame, at the start of line 0.
    const Case cases[] = {{0x08, 144}, {0x20, 154}, {0x10, 10}, {0x00, 0}, {0x40, 1}, {0x28, 298}};
    for (const Case& c : cases) {
        StartProgram({});
        EXPECT_EQ(CountStatRequestsInAFrame(c.Stat), c.Requests) << int(c.Stat);
    }
}

// LYC is set before the frame begins, so the whole frame is compared against 150; the loop runs at
// least 100 ticks because it starts at record 0 and would otherwise end after one tick.
TEST(LcdSequencer, LycMatchHoldsForExactlyItsLine) {
    StartProgram({});
    Io(REG_LYC) = 150;
    RunToFrameStart(4);
    Io(REG_IE) = INT_LCDSTAT;
    Io(REG_STAT) = 0x40;
    Io(REG_IF) = 0;
    int requests = 0, requestLine = -1;
    int ticks = 0;
    do {
        Tick(4);
        ++ticks;
        if (Io(REG_IF) & INT_LCDSTAT) {
            ++requests;
            requestLine = Io(REG_LY);
            Io(REG_IF) = 0;
        }
        EXPECT_EQ(Io(REG_STAT) & 0x04, Io(REG_LY) == 150 ? 0x04 : 0) << int(Io(REG_LY));
    } while (ticks < 100 || Machine.ModeIndex != 0);  // one whole frame
    EXPECT_EQ(requests, 1);
    EXPECT_EQ(requestLine, 150);
}

TEST(LcdSequencer, ChangingLycMidLineShowsOnlyAtTheNextLine) {
    StartProgram({});
    RunToFrameStart(4);
    while (Io(REG_LY) != 10) Tick(4);
    Io(REG_LYC) = 10;
    while (Machine.ModeType != 0) {
        Tick(4);
        EXPECT_EQ(Io(REG_STAT) & 0x04, 0);
    }
    Io(REG_LYC) = 11;
    while (Io(REG_LY) == 10) Tick(4);
    EXPECT_EQ(Io(REG_STAT) & 0x04, 0x04);
}

TEST(LcdSequencer, FirstVBlankLinePresentsTheFrameAndStartsTheCountdown) {
    StartProgram({});
    RunToFrameStart(4);
    Recorded.FramesPresented = 0;
    while (Machine.ModeIndex != 432) Tick(4);
    EXPECT_EQ(Recorded.FramesPresented, 1);
    EXPECT_EQ(Machine.VBlankDelay, 44);
    EXPECT_EQ(Io(REG_LY), 144);
    EXPECT_EQ(Io(REG_STAT) & 3, 1);
    EXPECT_EQ(Machine.TileColumn, -1);
    // A marker value: it is still 9879 at the next frame start, so no later record sets the
    // countdown again.
    Machine.VBlankDelay = 9879;
    RunToFrameStart(4);
    EXPECT_EQ(Recorded.FramesPresented, 1);  // the later vertical-blank lines present nothing
    EXPECT_EQ(Machine.VBlankDelay, 9879);
}

// Mode 3 opens the tile column at 0; mode 0 closes it again at -1 and takes the 202-cycle
// duration.
TEST(LcdSequencer, ModesSetTheTileColumnWindowAndStatBits) {
    StartProgram({});
    RunToFrameStart(4);
    EXPECT_EQ(Io(REG_STAT) & 3, 2);
    EXPECT_EQ(Machine.TileColumn, -1);
    while (Machine.ModeType == 2) Tick(4);
    EXPECT_EQ(Io(REG_STAT) & 3, 3);
    EXPECT_EQ(Machine.TileColumn, 0);
    EXPECT_EQ(Machine.TileColumnCycles, 4);  // the cycles of the pass that entered mode 3
    while (Machine.ModeType == 3) Tick(4);
    EXPECT_EQ(Io(REG_STAT) & 3, 0);
    EXPECT_EQ(Machine.TileColumn, -1);
    EXPECT_EQ(Machine.ModeDuration, 202);
}

TEST(LcdSequencer, LcdOffRequestsVBlankOncePer70224Passes) {
    StartProgram({});
    Io(REG_IE) = INT_VBLANK;
    WriteByte(REG_LCDC, 0x11);
    Io(REG_IF) = 0;
    uint64_t framesBefore = Machine.FramesCompleted;
    int requests = 0;
    // The count that the write started at 1 reaches 70224 on pass 70223: one VBlank request and
    // one completed frame, then the sequencer sits at record 0 with mode type 5 and LY 0.
    for (int pass = 1; pass <= 70224; ++pass) {
        Tick(0);  // the off-count goes by passes, not cycles
        if (Io(REG_IF) & INT_VBLANK) {
            ++requests;
            EXPECT_EQ(pass, 70223);  // the LCDC write started the count at 1
            Io(REG_IF) = 0;
        }
    }
    EXPECT_EQ(requests, 1);
    EXPECT_EQ(Machine.FramesCompleted, framesBefore + 1);  // the front door sees a frame end
    EXPECT_EQ(Io(REG_LY), 0);
    EXPECT_EQ(Io(REG_STAT) & 3, 0);
    EXPECT_EQ(Machine.ModeType, 5);
    EXPECT_EQ(Machine.ModeIndex, 0);
    EXPECT_EQ(Machine.ModeCycles, 3);
    EXPECT_EQ(Machine.ModeDuration, 0);
    EXPECT_EQ(Machine.TileColumn, -1);
}

TEST(LcdSequencer, SwitchingTheLcdOnStartsAtMode3OfLine0) {
    StartProgram({});
    WriteByte(REG_LCDC, 0x11);
    Tick(4);
    Tick(4);
    WriteByte(REG_LCDC, 0x91);
    Io(REG_LYC) = 0;
    Io(REG_STAT) = 0x00;
    Tick(4);
    EXPECT_EQ(Machine.ModeIndex, 1);
    EXPECT_EQ(Machine.ModeType, 3);
    EXPECT_EQ(Machine.PrevModeType, 5);
    EXPECT_EQ(Io(REG_LY), 0);
    EXPECT_EQ(Io(REG_STAT), 0x03);  // no mode-2 step: no LY/LYC comparison for line 0
    EXPECT_EQ(Machine.ModeCycles, 1);  // (2 + 4 - 1) % 4
}

// Header flag 0x80 starts the colour machine; HDMA1 to HDMA4 give source 0xC000, filled with bytes
// from 0xA0 upward, and the blocks arrive at 0x8000.
TEST(LcdSequencer, HBlankTransferMovesOneBlockPerLine) {
    StartProgram({}, 0x80);
    for (int i = 0; i < 64; ++i) WriteByte(uint16_t(0xC000 + i), uint8_t(0xA0 + i));
    WriteByte(REG_HDMA1, 0xC0);
    WriteByte(REG_HDMA2, 0x00);
    WriteByte(REG_HDMA3, 0x00);
    WriteByte(REG_HDMA4, 0x00);
    RunToFrameStart(4);
    // Bit 7 asks for the HBlank transfer and the low bits 2 for 2 + 1 blocks; HDMA5 then reads the
    // blocks left minus one, ending at 0xFF after the last.
    WriteByte(REG_HDMA5, 0x82);  // three blocks
    EXPECT_EQ(Io(REG_HDMA5), 0x02);
    const uint8_t expectedHdma5[] = {0x01, 0x00, 0xFF};
    for (int block = 0; block < 3; ++block) {
        while (Machine.ModeType != 0) Tick(4);
        EXPECT_EQ(Io(REG_LY), block);
        EXPECT_EQ(Io(REG_HDMA5), expectedHdma5[block]);
        // At each line's mode 0 exactly one more 16-byte block has arrived: its last byte is
        // copied and the next block's first is still 0.
        EXPECT_EQ(ReadByte(uint16_t(0x8000 + 16 * block + 15)), 0xA0 + 16 * block + 15);
        EXPECT_EQ(ReadByte(uint16_t(0x8000 + 16 * block + 16)), 0x00);
        while (Machine.ModeType == 0) Tick(4);
    }
    EXPECT_EQ(Machine.HdmaActive, 0);
}

// The transfer is set up with the LCD on, then the LCD goes off; with no HBlank in 5000 ticks both
// blocks stay pending and HDMA5 keeps 0x01.
TEST(LcdSequencer, HBlankTransferWaitsWhileTheLcdIsOff) {
    StartProgram({}, 0x80);
    WriteByte(REG_HDMA5, 0x81);  // LCD on: two blocks
    WriteByte(REG_LCDC, 0x11);
    for (int i = 0; i < 5000; ++i) Tick(4);
    EXPECT_EQ(Machine.HdmaActive, 1);
    EXPECT_EQ(Machine.HdmaBlocksLeft, 2);
    EXPECT_EQ(Io(REG_HDMA5), 0x01);
}
