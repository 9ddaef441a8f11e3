// The console model's instructions take their published machine cycles,
// conditional forms both ways; the loop's clock counts every one of them.
#include <gtest/gtest.h>

#include "core/core_machine.h"
#include "core/machine_state.h"
#include "cpu/instruction_runner.h"
#include "door/machine_door.h"

using namespace core_tests;
using cpu_tests::FlagsForCondition;

namespace {

// Machine cycles by opcode, from the published table: n for one count, t*10+f
// for a conditional form (t taken, f not taken), 0 where the loop has no count
// to check (STOP, HALT, the prefix, the undefined opcodes).
constexpr int CONSOLE_CYCLES[256] = {
    // x0 x1 x2 x3 x4 x5 x6 x7 x8 x9 xA xB xC xD xE xF
    1,  3, 2, 2, 1, 1, 2, 1, 5,  2, 2, 2, 1,  1, 2, 1,  // 0x
    0,  3, 2, 2, 1, 1, 2, 1, 3,  2, 2, 2, 1,  1, 2, 1,  // 1x
    32, 3, 2, 2, 1, 1, 2, 1, 32, 2, 2, 2, 1,  1, 2, 1,  // 2x
    32, 3, 2, 2, 3, 3, 3, 1, 32, 2, 2, 2, 1,  1, 2, 1,  // 3x
    1,  1, 1, 1, 1, 1, 2, 1, 1,  1, 1, 1, 1,  1, 2, 1,  // 4x
    1,  1, 1, 1, 1, 1, 2, 1, 1,  1, 1, 1, 1,  1, 2, 1,  // 5x
    1,  1, 1, 1, 1, 1, 2, 1, 1,  1, 1, 1, 1,  1, 2, 1,  // 6x
    2,  2, 2, 2, 2, 2, 0, 2, 1,  1, 1, 1, 1,  1, 2, 1,  // 7x
    1,  1, 1, 1, 1, 1, 2, 1, 1,  1, 1, 1, 1,  1, 2, 1,  // 8x
    1,  1, 1, 1, 1, 1, 2, 1, 1,  1, 1, 1, 1,  1, 2, 1,  // 9x
    1,  1, 1, 1, 1, 1, 2, 1, 1,  1, 1, 1, 1,  1, 2, 1,  // Ax
    1,  1, 1, 1, 1, 1, 2, 1, 1,  1, 1, 1, 1,  1, 2, 1,  // Bx
    52, 3, 43, 4, 63, 4, 2, 4, 52, 4, 43, 0, 63, 6, 2, 4,  // Cx
    52, 3, 43, 0, 63, 4, 2, 4, 52, 4, 43, 0, 63, 0, 2, 4,  // Dx
    3,  3, 2, 0, 0, 4, 2, 4, 4,  1, 4, 0, 0,  0, 2, 4,  // Ex
    3,  3, 2, 1, 0, 4, 2, 4, 3,  2, 4, 1, 0,  0, 2, 4,  // Fx
};

// The machine cycles of one pass that runs `code` (from 0x0100) with `flags`.
uint32_t CyclesOf(std::vector<uint8_t> code, uint8_t flags) {
    StartProgram(code, 0x00, MODEL_CONSOLE);
    Machine.Flags = flags;
    uint32_t before = Machine.ConsoleTicks;
    EmulationPass();
    return Machine.ConsoleTicks - before;
}

}  // namespace

TEST(ConsoleTiming, EveryInstructionTakesItsPublishedCycles) {
    for (int op = 0; op < 256; ++op) {
        int count = CONSOLE_CYCLES[op];
        if (count == 0) continue;
        std::vector<uint8_t> code = {uint8_t(op), 0x00, 0xC1, 0x00};
        if (count < 10) {
            EXPECT_EQ(CyclesOf(code, 0), uint32_t(count)) << "opcode 0x" << std::hex << op;
            continue;
        }
        int condition = (op >> 3) & 3;
        EXPECT_EQ(CyclesOf(code, FlagsForCondition(condition, true)), uint32_t(count / 10)) << "taken 0x" << std::hex << op;
        EXPECT_EQ(CyclesOf(code, FlagsForCondition(condition, false)), uint32_t(count % 10)) << "not taken 0x" << std::hex << op;
    }
    // CB n: 2 on a register, 4 on (HL), BIT b,(HL) 3.
    for (int n = 0; n < 256; ++n) {
        uint32_t expected = (n & 7) != 6 ? 2 : (n >= 0x40 && n < 0x80) ? 3 : 4;
        EXPECT_EQ(CyclesOf({0xCB, uint8_t(n)}, 0), expected) << "CB 0x" << std::hex << n;
    }
    // The Zolvo model's loop leaves the console clock alone.
    StartProgram({0x00}, 0x00, MODEL_ZOLVO);
    uint32_t before = Machine.ConsoleTicks;
    EmulationPass();
    EXPECT_EQ(Machine.ConsoleTicks, before);
}
