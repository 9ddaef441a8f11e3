// Our start-up and bank controller cartridges (tests/roms/console_boot_regs*.s,
// console_mbc*.s) run through the door in both models and report in the
// common way. They check values, not timing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/core_machine.h"
#include "door/machine_door.h"

using namespace core_tests;

namespace {

struct StartupRom {
    const char* Name;
    // What the Zolvo model gives, and why (docs/machine-model.md).
    const std::vector<uint8_t>& Zolvo;
};

// The console model passes every one. The Zolvo model fails each:
// - console_boot_regs: its monochrome machine leaves C 0x00 (the console's
//   0x13) and F 0x80 whatever the checksum, and DIV 0 (any DIV write stores 0).
// - console_boot_regs_colour: A-L and SP match the colour console's, but DIV
//   is 0, not 0xAB.
// - console_mbc1: the fifth case; it takes 0x20 as bank 0x20, not 0x21.
// - console_mbc2: the fourth case; it takes the ROM bank only at 0x2000-0x3FFF.
// - console_mbc5: the fifth case; bank 0 shows bank 1.
// Each failure comes before any check that a Zolvo-model run could not finish.
const StartupRom STARTUP_ROMS[] = {
    {"console_boot_regs", REPORT_FAIL},
    {"console_boot_regs_colour", REPORT_FAIL},
    {"console_mbc1", REPORT_FAIL},
    {"console_mbc2", REPORT_FAIL},
    {"console_mbc5", REPORT_FAIL},
};

}  // namespace

TEST(ConsoleStartupCartridges, EachReportsInBothModels) {
    for (const StartupRom& rom : STARTUP_ROMS) {
        SCOPED_TRACE(rom.Name);
        EXPECT_EQ(RunReportRom(rom.Name, MODEL_CONSOLE), REPORT_PASS);
        EXPECT_EQ(RunReportRom(rom.Name, MODEL_ZOLVO), rom.Zolvo);
    }
}
