// The processor and interrupt cartridges (tests/roms/console_*.s) run in both
// machine models. Each checks the console's documented behaviour and sends the
// common report (console_report.inc): the console model must pass them all;
// the Zolvo model's answers are pinned from docs/machine-model.md, as each
// row's comment says.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/core_machine.h"
#include "door/machine_door.h"
#include "support/test_support.h"

using namespace core_tests;

namespace {

struct CpuRom {
    const char* name;
    std::vector<uint8_t> console;  // the bytes the console model sends
    std::vector<uint8_t> zolvo;    // the bytes the Zolvo model sends
    long passesAfter;              // passes run on after the report, to see that nothing follows
};

// gtest names a failing row by its cartridge.
void PrintTo(const CpuRom& rom, std::ostream* os) { *os << rom.name; }

std::vector<uint8_t> Then(std::vector<uint8_t> bytes, uint8_t more) {
    bytes.push_back(more);
    return bytes;
}

const CpuRom CPU_ROMS[] = {
    // Every instruction group's M-cycles, taken and not taken, from TIMA
    // steps. The Zolvo model fails at case 6 (four LD (HL),n): its timer takes
    // at most one step per instruction and drops the surplus of a step (its
    // "Timer" row), so four 12-cycle instructions count a step short; its JR,
    // JP, CALL, RET, RETI and RST counts differ too ("Cycle counts").
    {"console_instr_timing", REPORT_PASS, REPORT_FAIL, 0},
    // The M-cycle of each read and write, found at TIMA's overflow. The Zolvo
    // model fails before the first case: a TAC write with bit 2 set restarts
    // TIMA from TMA (0x50), so the overflow's 0x00 that sets the cartridge's
    // reference never comes ("Timer" row).
    {"console_mem_timing", REPORT_PASS, REPORT_FAIL, 0},
    // POP AF, ADD SP,e and LD HL,SP+e flags, DAA for every input. The Zolvo
    // model passes POP AF and fails at case 11: ADD SP,+1 from 0x00FF after
    // F = 0x00 keeps the old H and C (0x00, not 0x30; its "Flags of LD HL,SP+e
    // and ADD SP,e" row). Its DAA after a subtraction differs as well.
    {"console_flags", REPORT_PASS, REPORT_FAIL, 0},
    // IF's unused bits, IE & IF, lowest bit first, the 5-M-cycle dispatch,
    // ie_push. The Zolvo model fails at case 1: its IF stores every bit a
    // program writes, so 0x00 reads back 0x00, not 0xE0 ("IE" row); its
    // dispatch also ignores IE, serves the highest bit first and costs nothing.
    {"console_interrupts", REPORT_PASS, REPORT_FAIL, 0},
    // EI, DI, RETI, HALT and the halt bug. The Zolvo model passes cases 1 and
    // 2 (EI's delay, EI then DI: the same in both models) and fails at case 3:
    // the TAC write restarts TIMA from TMA = 0 ("Timer" row), so no overflow
    // comes during the EI/NOP/DI rounds and no handler runs. Its DI and RETI
    // delays and its HALT with IME = 0 differ as well.
    {"console_ime_halt", REPORT_PASS, REPORT_FAIL, 0},
    // The pass report, then 0xD3 with the timer interrupt enabled: locked,
    // nothing follows. In the Zolvo model an undefined opcode does nothing
    // ("Undefined opcodes" row): the loop around it goes on, the timer
    // overflows and its handler sends 0x42 after the report.
    {"console_lock", REPORT_PASS, Then(REPORT_PASS, 0x42), 200'000},
};

// Runs the cartridge in `model` and, for a row that asks, some passes more in
// the same model, returning every byte sent.
std::vector<uint8_t> RunRow(const CpuRom& rom, uint8_t model) {
    std::vector<uint8_t> bytes = RunReportRom(rom.name, model);
    if (rom.passesAfter == 0) return bytes;
    SetMachineModel(model);  // RunReportRom gave the Zolvo model back; no pass ran since
    for (long i = 0; i < rom.passesAfter; ++i) EmulationPass();
    SetMachineModel(MODEL_ZOLVO);
    return std::vector<uint8_t>(Recorded.SerialBytes.begin(), Recorded.SerialBytes.end());
}

class ConsoleCpuRoms : public ::testing::TestWithParam<CpuRom> {};

TEST_P(ConsoleCpuRoms, ConsoleModelPassesAndZolvoModelGivesItsOwnAnswer) {
    EXPECT_EQ(RunRow(GetParam(), MODEL_CONSOLE), GetParam().console);
    EXPECT_EQ(RunRow(GetParam(), MODEL_ZOLVO), GetParam().zolvo);
}

INSTANTIATE_TEST_SUITE_P(Cartridges, ConsoleCpuRoms, ::testing::ValuesIn(CPU_ROMS),
                         [](const ::testing::TestParamInfo<CpuRom>& info) { return std::string(info.param.name); });

}  // namespace
