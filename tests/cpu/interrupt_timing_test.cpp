// DI, EI, RETI and HALT together with the emulation loop that acts on the
// fields they set: when interrupts really come on and off, and what HALT does.
#include <gtest/gtest.h>

#include "door/machine_door.h"
#include "core/machine_state.h"
#include "cpu/instruction_runner.h"
#include "memory/address_space.h"

namespace {

using namespace cpu_tests;

class InterruptTiming : public ::testing::Test {
protected:
    void SetUp() override {
        StartCpuMachine();
        Machine.SpeedFactor = 1;
        Machine.Registers.SP = 0xD000;
        Machine.Registers.PC = CODE_ADDRESS;
    }

    // A timer request that the dispatch takes as soon as IME is on. (Not
    // VBlank: with the LCD off the loop requests that one by itself.)
    void RequestTimer() {
        WriteByte(REG_IE, INT_TIMER);
        WriteByte(REG_IF, INT_TIMER);
    }

    void Passes(int n) {
        for (int i = 0; i < n; ++i) ASSERT_EQ(EmulationPass(), PASS_EXECUTED);
    }

    // The return address on top of the stack.
    uint16_t PushedAddress() {
        uint16_t sp = Machine.Registers.SP;
        return uint16_t(ReadByte(uint16_t(sp + 1)) << 8 | ReadByte(sp));
    }
};

TEST_F(InterruptTiming, EiTakesEffectAfterTheFollowingInstruction) {
    PutCode(CODE_ADDRESS, {0xFB, 0x00, 0x00});  // EI, NOP, NOP
    RequestTimer();
    Passes(2);  // EI, then the first NOP still runs
    EXPECT_EQ(Machine.Registers.PC, CODE_ADDRESS + 2);
    EXPECT_EQ(Machine.ImeEnabled, 1);
    Passes(1);  // dispatched before the second NOP
    EXPECT_EQ(PushedAddress(), CODE_ADDRESS + 2);
    EXPECT_EQ(Machine.Registers.PC, 0x0051);  // the handler's first byte ran
}

TEST_F(InterruptTiming, DiStillLetsOnePendingInterruptIn) {
    Machine.ImeEnabled = 1;
    PutCode(CODE_ADDRESS, {0xF3, 0x00});  // DI, NOP
    Passes(1);
    RequestTimer();
    Passes(1);
    EXPECT_EQ(PushedAddress(), CODE_ADDRESS + 1);
    EXPECT_EQ(Machine.ImeEnabled, 0);
}

TEST_F(InterruptTiming, EiThenDiLeavesInterruptsOff) {
    PutCode(CODE_ADDRESS, {0xFB, 0xF3, 0x00, 0x00, 0x00});
    RequestTimer();
    Passes(5);
    EXPECT_EQ(Machine.ImeEnabled, 0);
    EXPECT_EQ(Machine.Registers.PC, CODE_ADDRESS + 5);
    EXPECT_EQ(Machine.Registers.SP, 0xD000);
}

TEST_F(InterruptTiming, RetiKeepsInterruptsOffForOneMoreInstruction) {
    PutCode(0xD000, {0x00, 0xC1});  // return address 0xC100
    PutCode(CODE_ADDRESS, {0xD9});  // RETI
    PutCode(0xC100, {0x00, 0x00});
    RequestTimer();
    Passes(2);  // RETI, then the instruction at 0xC100
    EXPECT_EQ(Machine.Registers.PC, 0xC101);
    EXPECT_EQ(Machine.Registers.SP, 0xD002);
    Passes(1);
    EXPECT_EQ(PushedAddress(), 0xC101);
    EXPECT_EQ(Machine.Registers.PC, 0x0051);
}

TEST_F(InterruptTiming, HaltWithInterruptsOffRunsTheNextByteTwice) {
    Machine.Registers.A = 0x10;
    PutCode(CODE_ADDRESS, {0x76, 0x3C, 0x00});  // HALT, INC A
    Passes(3);
    EXPECT_EQ(Machine.Registers.A, 0x12);
    EXPECT_EQ(Machine.Registers.PC, CODE_ADDRESS + 2);
}

TEST_F(InterruptTiming, HaltWithInterruptsOnWaitsAndReturnsPastHalt) {
    Machine.ImeEnabled = 1;
    WriteByte(REG_IE, INT_TIMER);
    PutCode(CODE_ADDRESS, {0x76, 0x3C});
    Passes(4);
    EXPECT_EQ(Machine.Registers.PC, CODE_ADDRESS);
    EXPECT_EQ(Machine.HaltState, 1);
    EXPECT_EQ(Machine.StepCycles, 4);
    WriteByte(REG_IF, INT_TIMER);
    Passes(1);
    EXPECT_EQ(PushedAddress(), CODE_ADDRESS + 1);
    EXPECT_EQ(Machine.HaltState, 0);
}

}  // namespace
