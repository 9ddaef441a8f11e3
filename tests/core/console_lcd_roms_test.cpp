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
    // Zolvo: cases 1-2 pass (LY 0, mode 0 while off); case 3 fails (mode 3,
    // not 0, 16 dots after switching on): switching the LCD on enters mode
    // 3 of line 0 at once.
    {"console_lcd_on", REPORT_PASS, REPORT_FAIL},
    // Zolvo: case 1 fails (mode 3 over 0x10 probes, not 43): HALT with
    // interrupts off never waits, so the thresholds are not of one line.
    {"console_lcd_access", REPORT_PASS, REPORT_FAIL},
    // Zolvo: cases 1-5 pass (the bytes, one block per HBlank); case 6 fails:
    // a write of 0x00 to HDMA5 stops the HBlank transfer but HDMA5 keeps the
    // 0x00 written, not 0x80.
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
