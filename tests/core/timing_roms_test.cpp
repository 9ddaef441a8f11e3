// Our timing cartridges (tests/roms/timing_*.s) run through the core as a user
// load would run them; each reports what it saw over serial. The expected
// texts are worked out by hand from the machine's rules, as the comments say.
#include <gtest/gtest.h>

#include <string>

#include "core/core_machine.h"

using namespace core_tests;

// Line 1: IF = 0x1F with IE = 0. EI at 0x200 enables after the INC B at 0x201
// (B = 1); the joypad request (highest bit) is served first, returning to 0x202.
// Each RETI enables again only after one more INC B, so serial, timer, LCD
// status and VBlank follow with B = 2..5 and return addresses 0x203..0x206.
// Line 2: EI then DI: the DI clears the pending enable, IF keeps 0x01.
// Line 3: SC is written at 0x282 (first shift in that pass); the eighth shift,
// in the pass of the DI at 0x28A, requests the serial interrupt, and DI only
// takes effect after the next instruction, so it is served before INC B at
// 0x28B with B = 0. The transfer first sends SB = '*', which starts the text.
// Line 4: HALT at 0x300 with IME set; the timer overflow wakes it and the
// pushed address is the HALT's + 1 = 0x301; B is still 0.
// Line 5: HALT with IME clear: INC B runs twice (2); "HALT; 3E 3C" loads 0x3E
// (the opcode read again as its operand) and increments it: 0x3F.
TEST(TimingCartridges, InterruptOrderDelaysAndHalt) {
    EXPECT_EQ(RunTestRom("timing_interrupts"),
              "*4A 01 02 02 53 02 02 03 54 03 02 04 4C 04 02 05 56 05 02 06 \n"
              "01 \n"
              "53 00 02 8B \n"
              "54 00 03 01 \n"
              "02 3F \n"
              "DONE\n");
}
