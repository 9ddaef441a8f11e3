// Control flow and processor control: jumps, calls, returns, restarts, the
// interrupt switches, HALT, STOP and the opcodes that do nothing.
#include <gtest/gtest.h>

#include <cstring>

#include "core/machine_state.h"
#include "cpu/instruction_runner.h"
#include "cpu/opcode.h"
#include "memory/address_space.h"

namespace {

using namespace cpu_tests;

class ControlFlow : public ::testing::Test {
protected:
    void SetUp() override {
        StartCpuMachine();
        Machine.Registers.SP = 0xD000;
    }
};

// A jump from CODE_ADDRESS: opcode and operand bytes, flags, new PC, cycles.
struct JumpCase {
    std::initializer_list<uint8_t> Code;
    uint8_t Flags;
    uint16_t ExpectPC;
    uint8_t Cycles;
};

TEST_F(ControlFlow, RelativeAndAbsoluteJumps) {
    const JumpCase cases[] = {
        {{0x18, 0xFE}, 0, 0xC000, 8},             // JR -2: back onto itself
        {{0x18, 0x00}, 0, 0xC002, 8},             // JR 0: the next instruction
        {{0x18, 0x7F}, 0, 0xC081, 8},
        {{0x18, 0x80}, 0, 0xBF82, 8},
        {{0x20, 0x10}, 0, 0xC012, 12},            // JR NZ taken
        {{0x20, 0x10}, FLAG_Z, 0xC002, 8},        // not taken: still past e
        {{0x28, 0x10}, FLAG_Z, 0xC012, 12},       // JR Z
        {{0x28, 0x10}, FLAG_C, 0xC002, 8},
        {{0x30, 0xF0}, FLAG_Z, 0xBFF2, 12},       // JR NC
        {{0x30, 0xF0}, FLAG_C, 0xC002, 8},
        {{0x38, 0x05}, FLAG_C, 0xC007, 12},       // JR C
        {{0x38, 0x05}, FLAG_Z, 0xC002, 8},
        {{0xC3, 0x34, 0x12}, 0, 0x1234, 12},      // JP a
        {{0xC2, 0x34, 0x12}, 0, 0x1234, 16},      // JP NZ
        {{0xC2, 0x34, 0x12}, FLAG_Z, 0xC003, 12},
        {{0xCA, 0x34, 0x12}, FLAG_Z, 0x1234, 16}, // JP Z
        {{0xCA, 0x34, 0x12}, 0, 0xC003, 12},
        {{0xD2, 0x34, 0x12}, 0, 0x1234, 16},      // JP NC
        {{0xD2, 0x34, 0x12}, FLAG_C, 0xC003, 12},
        {{0xDA, 0x34, 0x12}, FLAG_C, 0x1234, 16}, // JP C
        {{0xDA, 0x34, 0x12}, 0, 0xC003, 12},
    };
    for (const JumpCase& c : cases) {
        SetUp();
        Machine.Flags = c.Flags;
        EXPECT_EQ(RunCode(c.Code), c.Cycles) << std::hex << int(*c.Code.begin()) << " flags " << int(c.Flags);
        EXPECT_EQ(Machine.Registers.PC, c.ExpectPC) << std::hex << int(*c.Code.begin()) << " flags " << int(c.Flags);
        EXPECT_EQ(Machine.Flags, c.Flags);
        EXPECT_EQ(Machine.Registers.SP, 0xD000);
    }
}

TEST_F(ControlFlow, RelativeJumpWrapsAround) {
    RunCodeAt(0xFFF0, {0x18, 0x7F});
    EXPECT_EQ(Machine.Registers.PC, 0x0071);
}

TEST_F(ControlFlow, JumpToHl) {
    Machine.Registers.H = 0x45, Machine.Registers.L = 0x67;
    EXPECT_EQ(RunCode({0xE9}), 4);
    EXPECT_EQ(Machine.Registers.PC, 0x4567);
}

// A CALL from ROM at 0x0150 and the RET at its target, as a cartridge has them.
TEST_F(ControlFlow, CallPushesTheNextAddressAndRetComesBack) {
    std::vector<uint8_t> image = CpuTestImage();
    const uint8_t call[] = {0xCD, 0x34, 0x12};
    std::memcpy(&image[0x150], call, sizeof call);
    image[0x1234] = 0xC9;
    StartCpuMachine(image);
    RegisterFile& r = Machine.Registers;
    r.SP = 0xD000;
    r.PC = 0x0150;
    EXPECT_EQ(StepInstruction(), 12);
    EXPECT_EQ(r.PC, 0x1234);
    EXPECT_EQ(r.SP, 0xCFFE);
    EXPECT_EQ(ReadByte(0xCFFF), 0x01);
    EXPECT_EQ(ReadByte(0xCFFE), 0x53);
    EXPECT_EQ(StepInstruction(), 8);
    EXPECT_EQ(r.PC, 0x0153);
    EXPECT_EQ(r.SP, 0xD000);
}

struct ConditionalCase {
    uint8_t Opcode;
    uint8_t TakenFlags, NotTakenFlags;
};

const ConditionalCase CONDITIONAL_CALLS[] = {
    {0xC4, 0, FLAG_Z}, {0xCC, FLAG_Z, 0}, {0xD4, 0, FLAG_C}, {0xDC, FLAG_C, 0}};
const ConditionalCase CONDITIONAL_RETURNS[] = {
    {0xC0, 0, FLAG_Z}, {0xC8, FLAG_Z, 0}, {0xD0, 0, FLAG_C}, {0xD8, FLAG_C, 0}};

TEST_F(ControlFlow, ConditionalCalls) {
    for (const ConditionalCase& c : CONDITIONAL_CALLS) {
        SetUp();
        PutCode(0xCFFE, {0xAA, 0xBB});
        Machine.Flags = c.NotTakenFlags;
        EXPECT_EQ(RunCode({c.Opcode, 0x34, 0x12}), 12);
        EXPECT_EQ(Machine.Registers.PC, 0xC003);
        EXPECT_EQ(Machine.Registers.SP, 0xD000);
        EXPECT_EQ(ReadByte(0xCFFE), 0xAA);  // nothing pushed
        EXPECT_EQ(ReadByte(0xCFFF), 0xBB);

        Machine.Flags = c.TakenFlags;
        EXPECT_EQ(RunCode({c.Opcode, 0x34, 0x12}), 24);
        EXPECT_EQ(Machine.Registers.PC, 0x1234);
        EXPECT_EQ(Machine.Registers.SP, 0xCFFE);
        EXPECT_EQ(ReadByte(0xCFFF), 0xC0);
        EXPECT_EQ(ReadByte(0xCFFE), 0x03);
    }
}

TEST_F(ControlFlow, ConditionalReturns) {
    for (const ConditionalCase& c : CONDITIONAL_RETURNS) {
        SetUp();
        PutCode(0xD000, {0x78, 0x56});
        Machine.Flags = c.NotTakenFlags;
        EXPECT_EQ(RunCode({c.Opcode}), 8);
        EXPECT_EQ(Machine.Registers.PC, 0xC001);
        EXPECT_EQ(Machine.Registers.SP, 0xD000);

        Machine.Flags = c.TakenFlags;
        EXPECT_EQ(RunCode({c.Opcode}), 20);
        EXPECT_EQ(Machine.Registers.PC, 0x5678);
        EXPECT_EQ(Machine.Registers.SP, 0xD002);
    }
}

TEST_F(ControlFlow, RestartsPushAndJumpToTheirVector) {
    for (int i = 0; i < 8; ++i) {
        SetUp();
        EXPECT_EQ(RunCode({uint8_t(0xC7 + 8 * i)}), 32);
        EXPECT_EQ(Machine.Registers.PC, 8 * i);
        EXPECT_EQ(Machine.Registers.SP, 0xCFFE);
        EXPECT_EQ(ReadByte(0xCFFF), 0xC0);
        EXPECT_EQ(ReadByte(0xCFFE), 0x01);
    }
}

TEST_F(ControlFlow, Rst38AtItsOwnVector) {
    std::vector<uint8_t> image = CpuTestImage();
    image[0x38] = 0xFF;
    StartCpuMachine(image);
    Machine.Registers.SP = 0xD000;
    Machine.Registers.PC = 0x0038;
    StepInstruction();
    EXPECT_EQ(Machine.Registers.PC, 0x0038);
    EXPECT_EQ(ReadByte(0xCFFF), 0x00);
    EXPECT_EQ(ReadByte(0xCFFE), 0x39);
}

// The interrupt-control fields each instruction leaves, from a given start.
struct ControlCase {
    uint8_t Opcode;
    uint8_t Ime;
    int32_t EiIn, DiIn;
    int32_t EiOut, DiOut;
    uint8_t HaltOut, StopOut;
    uint16_t PCOut;
    uint8_t Cycles;
};

TEST_F(ControlFlow, InterruptAndProcessorControl) {
    const ControlCase cases[] = {
        {0xF3, 1, 2, 0, 0, 2, 0, 0, 0xC001, 4},  // DI cancels a pending enable
        {0xF3, 0, 1, 1, 0, 2, 0, 0, 0xC001, 4},
        {0xFB, 1, 0, 2, 2, 0, 0, 0, 0xC001, 4},  // EI cancels a pending disable
        {0xFB, 0, 1, 0, 2, 0, 0, 0, 0xC001, 4},
        {0x76, 1, 0, 0, 0, 0, 1, 0, 0xC001, 4},  // HALT, interrupts on
        {0x76, 0, 2, 0, 2, 0, 2, 0, 0xC001, 4},  // HALT right after EI: still off
        {0x10, 0, 0, 0, 0, 0, 0, 1, 0xC002, 10}, // STOP skips the next byte
        {0xD9, 0, 0, 2, 2, 2, 0, 0, 0x5678, 8},  // RETI leaves DiDelay alone
        {0x00, 1, 1, 2, 1, 2, 0, 0, 0xC001, 4},  // NOP
    };
    for (const ControlCase& c : cases) {
        SetUp();
        PutCode(0xD000, {0x78, 0x56});
        Machine.ImeEnabled = c.Ime;
        Machine.EiDelay = c.EiIn;
        Machine.DiDelay = c.DiIn;
        Machine.MemoryImage[REG_KEY1] = 0x01;
        Machine.Flags = 0xA5;
        EXPECT_EQ(RunCode({c.Opcode, 0x3C}), c.Cycles) << std::hex << int(c.Opcode);
        EXPECT_EQ(Machine.EiDelay, c.EiOut) << std::hex << int(c.Opcode);
        EXPECT_EQ(Machine.DiDelay, c.DiOut) << std::hex << int(c.Opcode);
        EXPECT_EQ(Machine.HaltState, c.HaltOut) << std::hex << int(c.Opcode);
        EXPECT_EQ(Machine.StopRequest, c.StopOut) << std::hex << int(c.Opcode);
        EXPECT_EQ(Machine.Registers.PC, c.PCOut) << std::hex << int(c.Opcode);
        EXPECT_EQ(Machine.ImeEnabled, c.Ime);  // only the loop changes it
        EXPECT_EQ(Machine.Flags, 0xA5);
        EXPECT_EQ(Machine.SpeedFactor, 0);     // STOP only asks; the loop switches
        EXPECT_EQ(Machine.MemoryImage[REG_KEY1], 0x01);
    }
}

bool SameRegisters(const RegisterFile& a, const RegisterFile& b) {
    return a.A == b.A && a.B == b.B && a.C == b.C && a.D == b.D && a.E == b.E && a.H == b.H && a.L == b.L &&
           a.PC == b.PC && a.SP == b.SP;
}

// The prefix entry and the eleven undefined opcodes: 0 cycles, and the
// machine is exactly as before apart from PC having passed the opcode.
TEST_F(ControlFlow, UndefinedOpcodesDoNothing) {
    for (uint8_t op : {0xCB, 0xD3, 0xDB, 0xDD, 0xE3, 0xE4, 0xEB, 0xEC, 0xED, 0xF4, 0xFC, 0xFD}) {
        SetUp();
        RegisterFile& r = Machine.Registers;
        r.A = 1, r.B = 2, r.C = 3, r.D = 4, r.E = 5, r.H = 0xC8, r.L = 7;
        Machine.Flags = 0xF5;
        Machine.ImeEnabled = 1;
        Machine.EiDelay = 1;
        Machine.DiDelay = 2;
        PutCode(CODE_ADDRESS, {op, 0x3C, 0x00, 0xC0});
        RegisterFile before = r;
        before.PC = CODE_ADDRESS + 1;
        std::vector<uint8_t> memory(Machine.MemoryImage, Machine.MemoryImage + MEMORY_SIZE);
        r.PC = CODE_ADDRESS + 1;  // as the loop leaves it after the fetch
        EXPECT_EQ(ExecuteOpcode(op), 0) << std::hex << int(op);
        EXPECT_TRUE(SameRegisters(r, before)) << std::hex << int(op);
        EXPECT_EQ(Machine.Flags, 0xF5);
        EXPECT_EQ(Machine.ImeEnabled, 1);
        EXPECT_EQ(Machine.EiDelay, 1);
        EXPECT_EQ(Machine.DiDelay, 2);
        EXPECT_EQ(Machine.HaltState, 0);
        EXPECT_EQ(Machine.StopRequest, 0);
        EXPECT_TRUE(std::equal(memory.begin(), memory.end(), Machine.MemoryImage)) << std::hex << int(op);
    }
}

}  // namespace
