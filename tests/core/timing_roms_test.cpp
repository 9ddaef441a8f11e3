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

// 'A' is SB when test 7's transfer starts; it comes out before the report.
// Line 1: the DIV write leaves 12 cycles counted (its own LDH); LD B (8) and
// 15 rounds of DEC B + JR NZ (14 x 16 + 4 + 8) reach exactly 256: DIV 0xFF.
// The same again from 12 + 8 (LDH, LD (HL+)) + 8 steps at 256 once more: 0xFE.
// Line 2: rounds of RST (32) + RET (8) + DEC B (4) + JR NZ (12) = 56 cycles.
// From 20, the fifth round's RST passes 255 (276) and the count restarts at 0,
// so each round after a step ends at 24 and every fifth RST steps again (280):
// 12 steps in 64 rounds, DIV 0xF4 (counting the surplus on would give 14).
// Line 3: TIMA after TAC = 4..7, counted from 12 (the TAC write's LDH) + 8
// (LD B) and 20 rounds of 16 cycles (the last 12). Period 1024: 0. Period 16:
// one step at LD B, then one per round for 19 rounds: 0x14. Period 64: steps at
// 68 (round 3), then every fourth round (7, 11, 15, 19): 5. Period 256: 260 at
// round 15: 1.
// Line 4: period 16, from 12; each LD (a16),SP (20) steps once, the surplus
// dropped: 12 instructions, 0x0C (16 with the surplus carried).
// Line 5: TMA 0xFC: LD B steps to 0xFD, rounds 1-5 step to 0xFE, 0xFF, overflow
// (TIMA = TMA = 0xFC, IF bit 2), 0xFD, 0xFE; the last round's 12 cycles do not.
// Line 6: the TAC write restarts at TMA: 0x33; LD (HL+) steps to 0x34, and the
// pass that writes 0x99 to TIMA steps to 0x35 and rewrites TIMA; stopped, 0x99 stays.
// Line 7: SB 0x41 shifted once (x << 1 | 1) is 0x83; SC reads 0xFF (0x81 | 0x7E)
// in the eighth instruction, whose pass ends the transfer: SB 0xFF, SC 0x7F,
// IF bit 3 (IE bit 3 set).
TEST(TimingCartridges, DividerTimerAndSerialShifter) {
    EXPECT_EQ(RunTestRom("timing_timer"),
              "AFF FE \n"
              "F4 \n"
              "00 14 05 01 \n"
              "0C \n"
              "FE 04 \n"
              "33 35 99 \n"
              "83 FF FF 7F 08 \n"
              "DONE\n");
}

// Line 1: KEY1 is 0x7E after the reset; a write stores 0x01; STOP skips the
// INC A after it (A stays 0x01) and switches to double speed: KEY1 0x81.
// Line 2: at double speed every count is halved: the DIV write's LDH counts 6,
// LD B 4, and 15 rounds of DEC B (2) + JR NZ (6, last 4) 118: 128, no step
// (0x00); the read (6), LD (HL+) (4), LD B (4) and 14 more rounds reach 254 and
// the 15th DEC B 256: 0xFF.
// Line 3: period 16 from 6 (TAC write) + 4 (LD B): rounds of 8 cycles step at
// 18 in round 1 and then every second round (3, 5, ... 19): 10 = 0x0A, half the
// 0x14 of normal speed.
// Line 4: a second STOP with KEY1 bit 0 set switches back: KEY1 0x01, and the
// divider sequence gives the normal-speed 0xFF, 0xFE (see DividerTimerAndSerialShifter).
// Line 5: with KEY1 0x00 STOP changes nothing: KEY1 0x00, normal speed.
TEST(TimingCartridges, StopAndTheSpeedSwitch) {
    EXPECT_EQ(RunTestRom("timing_speed"),
              "7E 01 01 81 \n"
              "00 FF \n"
              "0A \n"
              "01 FF FE \n"
              "00 FF FE \n"
              "DONE\n");
}

// Work RAM 0xC100 + i holds i + 0x40.
// Line 1: OAM transfer of page 0xC1: OAM 0xFE00 = 0x40, 0xFE9F = 0x9F + 0x40 =
// 0xDF; of page 0x05 (cartridge ROM, through the bus): 0xA5 and 0x5A.
// Line 2: general transfer with HDMA5 = 0x01: (1 + 1) x 16 = 32 bytes from
// 0xC100 (HDMA2's low nibble ignored) to 0x8800 (HDMA3 & 0x1F, HDMA4 & 0xF0):
// HDMA5 reads 0xFF, 0x8800 = 0x40, 0x881F = 0x5F, 0x8820 untouched 0x00.
// Line 3: HDMA5 = 0x82 written in mode 2 of line 10 reads 0x02 and nothing has
// moved yet (0x8900 = 0); line 10's HBlank moves block 1 (HDMA5 0x01 when line
// 11 begins, 0x890F = 0x2F + 0x40 = 0x6F, 0x8910 still 0), line 11's block 2
// (0x00), line 12's block 3 (0xFF, seen while LY is still 0x0C); 0x892F = 0x8F,
// 0x8930 = 0.
// Line 4: 0x83 (four blocks) at line 20; after line 20's HBlank HDMA5 = 0x02;
// writing 0x00 stops it (reads 0x00 at line 25); one block at 0x8A00 (0x8A0F =
// 0x6F + 0x40 = 0xAF), 0x8A10 = 0.
// Line 5: with the LCD off, 0x83 stores 0x03 and starts nothing (0x8B00 = 0).
TEST(TimingCartridges, OamAndVramTransfers) {
    EXPECT_EQ(RunTestRom("timing_dma"),
              "40 DF A5 5A \n"
              "FF 40 5F 00 \n"
              "02 00 01 6F 00 00 0C 8F 00 \n"
              "02 00 AF 00 \n"
              "03 00 \n"
              "DONE\n");
}

// Line 1: the instruction at 0x0100 reads the reset's STAT 0x81; that pass's
// sequencer step (ModeCycles 3 >= ModeDuration 1) enters mode 3: 0x83.
// Line 2: line 32 begins in mode 2 (0x82: bit 7 kept, LYC 0 does not match),
// then modes 3 and 0 on the same line (LY 0x20) and mode 2 of line 0x21.
// Line 3: LYC 150: coincidence bit clear at line 149, set at 150, clear at 151.
// Line 4: LYC 10 written in line 10 does not set the bit until a line begins:
// clear in line 10, clear at line 11; LYC 12 then matches when line 12 begins.
// Line 5: STAT interrupts from the start of line 145 to the next line 145,
// counted by the handler in DE. Mode 0: one per visible line, 144 (0x90). Mode
// 2: 144 visible lines + 10 vertical-blank lines, 154 (0x9A). Mode 1: 10. LYC
// 150: 1. Modes 2 and 1: at each vertical-blank line both requests come in the
// same pass and set the one IF bit, so 144 + 10 = 154, not 164. Modes 0 and 2:
// 144 + 154 = 298 (0x12A). LYC 10 with mode 2: line 10's two requests share a
// pass: 154.
// Line 6: the VBlank interrupt, 44 cycles into line 144: LY 0x90, STAT mode 1
// (STAT written 0x00, LYC 0 does not match).
// Line 7: LCD off: the write sets the off-count to 1 and its own pass makes it
// 2, so pass k leaves 2 + k and the request comes in pass 70222, the handler
// reading DIV in pass 70223. DIV was written in pass 3 (12 counted), passes 4-6
// add 12, 4, 4 (36 after pass 7's HALT) and every HALT pass 4: the first step
// at 256 in pass 62, then one per 64 passes up to pass 70222: 1 + 1096 steps,
// DIV = 0x100 - 1097 % 256 = 0xB7. LY reads 0 and STAT mode 0 (STAT written 0).
// Line 8: STAT 0x04 and LYC 5 written with the LCD off; switching it on enters
// mode 3 of line 0 in the same pass with no comparison: 0x07, LY 0; line 1's
// mode-2 step compares (1 != 5): 0x02.
TEST(TimingCartridges, LcdTimingAndStatInterrupts) {
    EXPECT_EQ(RunTestRom("timing_lcd"),
              "81 83 \n"
              "82 20 20 21 \n"
              "00 04 00 \n"
              "00 00 04 \n"
              "00 90 00 9A 00 0A 00 01 00 9A 01 2A 00 9A \n"
              "90 01 \n"
              "B7 00 00 \n"
              "07 00 02 \n"
              "DONE\n");
}
