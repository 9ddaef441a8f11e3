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

const std::vector<uint8_t> NO_REPORT = {};

const LcdRom LCD_ROMS[] = {
    {"console_lcd_mode3", REPORT_PASS, REPORT_FAIL},
    {"console_lcd_stat", REPORT_PASS, REPORT_FAIL},
    {"console_lcd_lyc", REPORT_PASS, REPORT_FAIL},
    {"console_lcd_vblank", REPORT_PASS, REPORT_FAIL},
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
