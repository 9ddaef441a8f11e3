// Our console-model LCD timing cartridges (tests/roms/console_lcd_*.s) check
// the console's documented LCD timing, each case worked out in its source
// from console.md's rules. Each must pass in the console model. In the Zolvo
// model the comment of each row says what it gives and which rule of
// docs/machine-model.md makes it so.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "core/core_machine.h"
#include "core/machine_state.h"
#include "door/machine_door.h"

using namespace core_tests;

namespace {

// Each cartridge runs a few hundred frames of one trial each at most.
constexpr long MAX_PASSES = 40'000'000;

struct LcdRom {
    const char* Name;
    std::vector<uint8_t> Console;
    std::vector<uint8_t> Zolvo;
};

const LcdRom LCD_ROMS[] = {
    // Zolvo: case 2 fails (mode 0 first read at n = 0x33, not 57..61). HALT
    // with interrupts off never waits there, so the probes are not tied to
    // the line's start; its lines are 459 cycles, mode 3 175.
    // machine disagrees: case 0x20 reads 0, expected 1..2: the window
    // starting on the line (WX 0x57) adds no dots, where console.md §6.2 (2)
    // adds 6. Mode3Length (core/console_lcd.cpp) counts the window and the
    // objects, but ConsoleWindowStartX and ConsoleLineObjectCount
    // (video/console_renderer.cpp) still return -1 and 0, so no window
    // (cases 0x20-0x23) and no object (0x30-0x3F, §6.2 (3), §7.1) lengthens
    // mode 3: run with failures not stopping it, each of those cases reads
    // the lowest n its search tries, one below the expected range. Cases
    // 1-4 and 0x11-0x1B (172 dots, SCX) pass.
    {"console_lcd_mode3", REPORT_PASS, REPORT_FAIL},
    // Zolvo: case 1 fails (IF 0x00, not 0x03): with IE 0 no request reaches
    // IF, RequestInterrupt setting only the enabled bits.
    {"console_lcd_stat", REPORT_PASS, REPORT_FAIL},
    // Zolvo: case 1 fails (STAT bit 2 clear): LYC is compared once, as a line
    // begins, so a LYC write mid-line shows only at the next line.
    {"console_lcd_lyc", REPORT_PASS, REPORT_FAIL},
    // Zolvo: case 1 fails (TIMA 0, not 28): HALT with interrupts off never
    // waits, so no line start is timed; VBlank comes 44 cycles into line 144.
    {"console_lcd_vblank", REPORT_PASS, REPORT_FAIL},
    // Zolvo: cases 1-2 and 11 pass (LY 0, mode 0 and no request while off);
    // case 3 fails (mode 3,
    // not 0, 16 dots after switching on): switching the LCD on enters mode
    // 3 of line 0 at once.
    {"console_lcd_on", REPORT_PASS, REPORT_FAIL},
    // Zolvo: case 1 fails (mode 3 over 0x10 probes, not 43): HALT with
    // interrupts off never waits, so the thresholds are not of one line.
    {"console_lcd_access", REPORT_PASS, REPORT_FAIL},
    // Zolvo: cases 1-12 pass (the bytes, one block per HBlank, none in
    // VBlank; HALT does not wait there, so case 11 reads before the block);
    // case 0x10 fails (0xFE, not 8..10): a general transfer copies at once
    // and costs the processor nothing.
    // machine disagrees: case 6 (checked last) reads 0x00, expected 0x80:
    // console.md §5.2, writing HDMA5 bit 7 = 0 during an HBlank transfer
    // stops it and HDMA5 then reads bit 7 = 1 with the blocks left minus 1
    // (one left: 0x80). WriteHdma5 (memory/vram_transfer.cpp) stops it but
    // HDMA5 keeps the 0x00 written. Every other case passes.
    {"console_lcd_hdma", REPORT_PASS, REPORT_FAIL},
};

void PrintTo(const LcdRom& rom, std::ostream* os) { *os << rom.Name; }

// The last case checked, the value read and the bounds (console_check.inc).
std::string LastCase() {
    char text[80];
    std::snprintf(text, sizeof text, "case 0x%02X read 0x%02X expected 0x%02X..0x%02X", Machine.MemoryImage[0xC000],
                  Machine.MemoryImage[0xC001], Machine.MemoryImage[0xC002], Machine.MemoryImage[0xC003]);
    return text;
}

class ConsoleLcdRoms : public ::testing::TestWithParam<LcdRom> {};

TEST_P(ConsoleLcdRoms, ReportInEachModel) {
    const LcdRom& rom = GetParam();
    EXPECT_EQ(RunReportRom(rom.Name, MODEL_CONSOLE, MAX_PASSES), rom.Console) << "console model, " << LastCase();
    EXPECT_EQ(RunReportRom(rom.Name, MODEL_ZOLVO, MAX_PASSES), rom.Zolvo) << "Zolvo model, " << LastCase();
}

INSTANTIATE_TEST_SUITE_P(Cartridges, ConsoleLcdRoms, ::testing::ValuesIn(LCD_ROMS),
                         [](const ::testing::TestParamInfo<LcdRom>& info) { return std::string(info.param.Name); });

}  // namespace
