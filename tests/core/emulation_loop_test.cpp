// One pass of the emulation loop: load requests, interrupt dispatch, fetch,
// HALT, the delayed EI/DI, the speed switch, and the clocks it advances.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "core/core_machine.h"
#include "core/emulation_loop.h"
#include "door/machine_door.h"
#include "core/machine_state.h"
#include "memory/address_space.h"
#include "support/test_support.h"

using namespace core_tests;

namespace {

constexpr uint8_t NOP = 0x00;
constexpr uint8_t HALT = 0x76;
constexpr uint8_t EI = 0xFB;
constexpr uint8_t DI = 0xF3;
constexpr uint8_t STOP = 0x10;
constexpr uint8_t INC_A = 0x3C;
constexpr uint8_t LD_A_N = 0x3E;

uint8_t& Io(uint16_t address) { return Machine.MemoryImage[address]; }

uint16_t PushedAddress() {
    uint16_t sp = Machine.Registers.SP;
    return uint16_t(Machine.MemoryImage[sp] | Machine.MemoryImage[uint16_t(sp + 1)] << 8);
}

}  // namespace

TEST(EmulationLoop, PassEndsEarlyWhenStoppedOrPaused) {
    StartProgram({INC_A});
    Machine.Running.store(0);
    EXPECT_EQ(EmulationPass(), PASS_STOPPED);
    Machine.Running.store(1);
    Machine.Paused.store(1);
    EXPECT_EQ(EmulationPass(), PASS_PAUSED);
    EXPECT_EQ(Machine.Registers.PC, 0x0100);
    EXPECT_EQ(Machine.Registers.A, 0x01);
    Machine.Paused.store(0);
    EXPECT_EQ(EmulationPass(), PASS_EXECUTED);
    EXPECT_EQ(Machine.Registers.A, 0x02);
}

TEST(EmulationLoop, PushPCWritesTheHighByteFirstBelowSP) {
    StartProgram({});
    Machine.Registers.SP = 0xC002;
    Machine.Registers.PC = 0x1234;
    PushPC();
    EXPECT_EQ(Machine.Registers.SP, 0xC000);
    EXPECT_EQ(ReadByte(0xC001), 0x12);
    EXPECT_EQ(ReadByte(0xC000), 0x34);
    EXPECT_EQ(Machine.Registers.PC, 0x1234);
}

// The highest pending bit is served first; the dispatch ignores IE and costs
// no cycles: the same pass runs the first instruction of the handler (a NOP).
TEST(EmulationLoop, DispatchServesTheHighestPendingBitFirst) {
    struct Case {
        uint8_t If;
        uint16_t Vector;
        uint8_t IfAfter;
    };
    const Case cases[] = {
        {0x1F, 0x0060, 0x0F}, {0x11, 0x0060, 0x01}, {0x0F, 0x0058, 0x07}, {0x0C, 0x0058, 0x04},
        {0x07, 0x0050, 0x03}, {0x03, 0x0048, 0x01}, {0x01, 0x0040, 0x00}, {0xE1, 0x0040, 0xE0},
    };
    for (const Case& c : cases) {
        StartProgram({NOP});
        Io(REG_IE) = 0x00;
        Io(REG_IF) = c.If;
        Machine.ImeEnabled = 1;
        RunPasses(1);
        EXPECT_EQ(Machine.Registers.PC, c.Vector + 1) << int(c.If);
        EXPECT_EQ(Io(REG_IF), c.IfAfter) << int(c.If);
        EXPECT_EQ(Machine.ImeEnabled, 0);
        EXPECT_EQ(Machine.Registers.SP, 0xFFFC);
        EXPECT_EQ(PushedAddress(), 0x0100);
        EXPECT_EQ(Machine.DivCycles, 4u);  // only the handler's NOP took time
    }
}

TEST(EmulationLoop, NoDispatchWithoutImeOrWithoutARequest) {
    StartProgram({NOP, NOP});
    Io(REG_IF) = 0x1F;
    Io(REG_IE) = 0x1F;
    RunPasses(1);
    EXPECT_EQ(Machine.Registers.PC, 0x0101);
    Io(REG_IF) = 0xE0;  // only bits 0-4 are requests
    Machine.ImeEnabled = 1;
    RunPasses(1);
    EXPECT_EQ(Machine.Registers.PC, 0x0102);
    EXPECT_EQ(Machine.ImeEnabled, 1);
}

TEST(EmulationLoop, HaltWithImeRepeatsAndReturnsPastTheHalt) {
    StartProgram({HALT, NOP});
    Io(REG_IF) = 0x00;
    Machine.ImeEnabled = 1;
    RunPasses(10);
    EXPECT_EQ(Machine.Registers.PC, 0x0100);
    EXPECT_EQ(Machine.HaltState, 1);
    EXPECT_EQ(Machine.DivCycles, 40u);  // HALT's 4 cycles in every pass
    Io(REG_IF) = INT_TIMER;
    RunPasses(1);
    EXPECT_EQ(Machine.HaltState, 0);
    EXPECT_EQ(PushedAddress(), 0x0101);
    EXPECT_EQ(Machine.Registers.PC, 0x0051);
}

TEST(EmulationLoop, HaltWithImeAtDoubleSpeedCountsTwoCyclesAPass) {
    StartProgram({HALT});
    Io(REG_IF) = 0x00;
    Machine.ImeEnabled = 1;
    Machine.SpeedFactor = 2;
    RunPasses(5);
    EXPECT_EQ(Machine.DivCycles, 10u);
    EXPECT_EQ(Machine.StepCycles, 2);
}

// With IME clear the byte after HALT is fetched, and read once more as the
// instruction's operand (or run again if it has none).
TEST(EmulationLoop, HaltWithoutImeReadsTheNextByteTwice) {
    StartProgram({HALT, INC_A, NOP});
    RunPasses(3);
    EXPECT_EQ(Machine.Registers.A, 0x03);  // 0x01 increased twice
    EXPECT_EQ(Machine.Registers.PC, 0x0102);

    StartProgram({HALT, LD_A_N, INC_A, NOP});
    RunPasses(2);
    EXPECT_EQ(Machine.Registers.A, LD_A_N);  // the opcode byte is its own operand
    EXPECT_EQ(Machine.Registers.PC, 0x0102);
    RunPasses(1);
    EXPECT_EQ(Machine.Registers.A, LD_A_N + 1);
}

TEST(EmulationLoop, EiTakesEffectAfterTheNextInstruction) {
    StartProgram({EI, NOP, NOP, NOP});
    Io(REG_IF) = INT_VBLANK;
    RunPasses(1);
    EXPECT_EQ(Machine.ImeEnabled, 0);
    EXPECT_EQ(Machine.EiDelay, 1);
    RunPasses(1);  // the first NOP still runs
    EXPECT_EQ(Machine.Registers.PC, 0x0102);
    EXPECT_EQ(Machine.ImeEnabled, 1);
    RunPasses(1);  // dispatched before the second NOP
    EXPECT_EQ(PushedAddress(), 0x0102);
    EXPECT_EQ(Machine.Registers.PC, 0x0041);
}

TEST(EmulationLoop, DiTakesEffectAfterTheNextInstruction) {
    StartProgram({DI, NOP, NOP});
    Io(REG_IF) = 0x00;
    Machine.ImeEnabled = 1;
    RunPasses(1);
    EXPECT_EQ(Machine.ImeEnabled, 1);
    Io(REG_IF) = INT_SERIAL;
    RunPasses(1);  // still dispatched right after DI
    EXPECT_EQ(PushedAddress(), 0x0101);
    EXPECT_EQ(Machine.Registers.PC, 0x0059);
}

TEST(EmulationLoop, EiFollowedByDiLeavesInterruptsDisabled) {
    StartProgram({EI, DI, NOP, NOP, NOP});
    Io(REG_IF) = INT_VBLANK;
    RunPasses(5);
    EXPECT_EQ(Machine.ImeEnabled, 0);
    EXPECT_EQ(Machine.Registers.PC, 0x0105);
}

TEST(EmulationLoop, StopSwitchesSpeedWhenKey1AsksForIt) {
    StartProgram({STOP, NOP, STOP, NOP, STOP, NOP});
    Io(REG_KEY1) = 0x01;
    RunPasses(1);
    EXPECT_EQ(Machine.SpeedFactor, 2);
    EXPECT_EQ(Io(REG_KEY1), 0x81);
    EXPECT_EQ(Machine.StepCycles, 10);  // divided by the old factor
    EXPECT_EQ(Machine.Registers.PC, 0x0102);
    RunPasses(1);
    EXPECT_EQ(Machine.SpeedFactor, 1);
    EXPECT_EQ(Io(REG_KEY1), 0x01);
    EXPECT_EQ(Machine.StepCycles, 5);
    EXPECT_EQ(Machine.StopRequest, 0);
    Io(REG_KEY1) = 0x00;
    RunPasses(1);
    EXPECT_EQ(Machine.SpeedFactor, 1);
    EXPECT_EQ(Io(REG_KEY1), 0x00);
}

TEST(EmulationLoop, DividerCountsDownAndDropsTheSurplus) {
    StartProgram({});
    WriteByte(REG_DIV, 0x55);
    RunPasses(63);  // 252 cycles
    EXPECT_EQ(Io(REG_DIV), 0x00);
    RunPasses(1);  // 256
    EXPECT_EQ(Io(REG_DIV), 0xFF);
    EXPECT_EQ(Machine.DivCycles, 0u);
    RunPasses(64);
    EXPECT_EQ(Io(REG_DIV), 0xFE);

    // 250 + 12 cycles step DIV once and leave 0, not 6.
    StartProgram({0x01, 0x00, 0x00});  // LD BC,nn: 12 cycles
    Machine.DivCycles = 250;
    RunPasses(1);
    EXPECT_EQ(Io(REG_DIV), 0xFF);
    EXPECT_EQ(Machine.DivCycles, 0u);
}

// Runs the single instruction at 0x0100 `count` times.
void RepeatFirstInstruction(int count) {
    for (int i = 0; i < count; ++i) {
        Machine.Registers.PC = 0x0100;
        RunPasses(1);
    }
}

// TIMA steps at most once per pass and the surplus of a step is dropped.
TEST(EmulationLoop, TimerStepsByTheSelectedPeriod) {
    const std::vector<uint8_t> nop = {NOP};                  // 4 cycles
    const std::vector<uint8_t> ldNnSp = {0x08, 0x00, 0xC0};  // LD (a),SP: 20 cycles
    struct Case {
        uint8_t Tac;
        const std::vector<uint8_t>* Code;
        int Passes;
        uint8_t Tima;
    };
    const Case cases[] = {
        {0x05, &nop, 3, 0},      {0x05, &nop, 4, 1},      {0x05, &nop, 8, 2},       // 16 cycles
        {0x05, &ldNnSp, 3, 3},                                                      // 20 >= 16, 4 dropped
        {0x06, &ldNnSp, 3, 0},   {0x06, &ldNnSp, 4, 1},   {0x06, &ldNnSp, 8, 2},    // 64: 80, 16 dropped
        {0x07, &nop, 63, 0},     {0x07, &nop, 64, 1},                               // 256
        {0x04, &nop, 255, 0},    {0x04, &nop, 256, 1},                              // 1024
        {0x01, &nop, 100, 0},    {0x03, &ldNnSp, 100, 0},                           // timer stopped
    };
    for (const Case& c : cases) {
        StartProgram(*c.Code);
        WriteByte(REG_TAC, c.Tac);
        RepeatFirstInstruction(c.Passes);
        EXPECT_EQ(Io(REG_TIMA), c.Tima) << "TAC " << int(c.Tac) << " passes " << c.Passes;
        EXPECT_EQ(Machine.TimaCounter, c.Tima);
    }
}

TEST(EmulationLoop, TimerOverflowReloadsTmaAndRequestsTheInterrupt) {
    for (uint8_t ie : {uint8_t(0x04), uint8_t(0x00)}) {
        StartProgram({NOP});
        Io(REG_IF) = 0x00;
        Io(REG_IE) = ie;
        WriteByte(REG_TMA, 0xF0);
        WriteByte(REG_TAC, 0x05);
        Machine.TimaCounter = 0xFF;
        RepeatFirstInstruction(4);
        EXPECT_EQ(Io(REG_TIMA), 0xF0);
        EXPECT_EQ(Machine.TimaCounter, 0xF0);
        EXPECT_EQ(Io(REG_IF), ie);
    }
}

TEST(EmulationLoop, TimaWrittenWhileRunningIsReplacedAfterTheInstruction) {
    StartProgram({0x3E, 0x77, 0xE0, 0x05, NOP});  // LD A,0x77; LDH (0x05),A
    WriteByte(REG_TAC, 0x04);
    Machine.TimaCounter = 0x12;
    RunPasses(2);
    EXPECT_EQ(Io(REG_TIMA), 0x12);
}

// One bit per pass whatever the instruction's cycles; every bit shifted in is 1.
TEST(EmulationLoop, SerialTransferEndsEightInstructionsAfterItStarts) {
    StartProgram({0x3E, 0x81, 0xE0, 0x02});  // LD A,0x81; LDH (0x02),A; then NOPs
    Io(REG_IF) = 0x00;
    Io(REG_IE) = INT_SERIAL;
    RunPasses(2);  // the writing pass already shifts once
    EXPECT_EQ(Io(REG_SB), 0x01);
    EXPECT_EQ(Machine.SerialBits, 7);
    RunPasses(6);
    EXPECT_EQ(Io(REG_SB), 0x7F);
    EXPECT_EQ(Io(REG_SC), 0xFF);
    EXPECT_EQ(Io(REG_IF), 0x00);
    RunPasses(1);
    EXPECT_EQ(Io(REG_SB), 0xFF);
    EXPECT_EQ(Io(REG_SC), 0x7F);
    EXPECT_EQ(Io(REG_IF), INT_SERIAL);
    ASSERT_EQ(Recorded.SerialBytes.size(), 1u);
    EXPECT_EQ(Recorded.SerialBytes[0], 0x00);
}

TEST(EmulationLoop, UndefinedOpcodeAdvancesNoClockButTheSerialShift) {
    StartProgram({0xD3, 0xD3});
    Machine.SerialBits = 3;
    uint16_t modeCycles = Machine.ModeCycles;
    RunPasses(2);
    EXPECT_EQ(Machine.StepCycles, 0);
    EXPECT_EQ(Machine.DivCycles, 0u);
    EXPECT_EQ(Machine.ModeCycles, modeCycles - 1);  // the first pass's step carried (3 - 1) % 4
    EXPECT_EQ(Machine.SerialBits, 1);
}

TEST(EmulationLoop, AtMostOneTileColumnPerPass) {
    StartProgram({NOP, NOP, NOP});
    RunPasses(1);  // the first step enters mode 3: TileColumn 0, TileColumnCycles 4
    ASSERT_EQ(Machine.TileColumn, 0);
    Machine.TileColumnCycles = 36;
    RunPasses(1);
    EXPECT_EQ(Machine.TileColumn, 1);
    EXPECT_EQ(Machine.TileColumnCycles, 32);
    RunPasses(1);
    EXPECT_EQ(Machine.TileColumn, 2);
    EXPECT_EQ(Machine.TileColumnCycles, 28);
}

TEST(EmulationLoop, VBlankCountdownRequestsInTheThirdSixteenCyclePass) {
    StartProgram({0xEA, 0x00, 0xC0, 0xEA, 0x00, 0xC0, 0xEA, 0x00, 0xC0});  // LD (a),A: 16 cycles
    Io(REG_IF) = 0x00;
    Io(REG_IE) = INT_VBLANK;
    Machine.VBlankDelay = 44;
    RunPasses(2);
    EXPECT_EQ(Machine.VBlankDelay, 12);
    EXPECT_EQ(Io(REG_IF), 0x00);
    RunPasses(1);
    EXPECT_EQ(Machine.VBlankDelay, 9879);
    EXPECT_EQ(Io(REG_IF), INT_VBLANK);
}

// The window thread's check refuses the file: nothing is asked, and the
// paused machine stays as it was.
TEST(EmulationLoop, ARefusedLoadChangesNothingAndIsReported) {
    StartProgram({INC_A});
    Machine.Registers.B = 0x77;
    Machine.Paused.store(1);
    std::string path = WriteTempFile("short.gb", std::vector<uint8_t>(100, 0));
    std::string why;
    EXPECT_FALSE(RequestCartridgeLoad(path.c_str(), &why));
    EXPECT_NE(why.find("short.gb"), std::string::npos) << why;
    EXPECT_EQ(Machine.LoadPending.load(), 0);
    EXPECT_EQ(EmulationPass(), PASS_PAUSED);
    EXPECT_EQ(Machine.Paused.load(), 1);
    EXPECT_EQ(Machine.Registers.B, 0x77);
}

TEST(EmulationLoop, ALoadResetsLoadsAndRunsInTheSamePass) {
    StartProgram({});
    Machine.Registers.B = 0x77;
    Machine.Paused.store(1);
    std::vector<uint8_t> image = MakeRomImage(2, 0x00, 0x00, 0x00, "LOADED", 0x80);
    image[0x100] = INC_A;
    std::string path = WriteTempFile("loaded.gb", image);
    ASSERT_TRUE(RequestCartridgeLoad(path.c_str()));
    EXPECT_EQ(EmulationPass(), PASS_EXECUTED);
    EXPECT_EQ(Machine.LoadPending.load(), 0);
    EXPECT_EQ(Machine.Paused.load(), 0);
    EXPECT_EQ(Machine.Registers.B, 0x00);
    EXPECT_EQ(Machine.Registers.A, 0x12);  // colour machine's 0x11, then INC A
    EXPECT_EQ(Machine.Registers.PC, 0x0101);
    EXPECT_EQ(Recorded.Captions.back(), "Mirt - LOADED");
}

TEST(EmulationLoop, ThreadLeavesItsLoopWhenRunningIsCleared) {
    StartProgram({0x18, 0xFE});  // JR -2
    std::atomic<int> result{-1};
    std::thread thread([&] { result = EmulationThread(nullptr); });
    Machine.Paused.store(1);  // a paused thread waits until it is woken
    Machine.Running.store(0);
    WakeEmulationThread();
    thread.join();
    EXPECT_EQ(result.load(), 0);
}

TEST(EmulationLoop, TraceHookRunsAfterTheDispatchAndBeforeTheFetch) {
    static uint16_t seenPc[4];
    static int calls;
    calls = 0;
    StartProgram({NOP, NOP});
    Io(REG_IF) = INT_TIMER;
    Machine.ImeEnabled = 1;
    TraceHook = [] { seenPc[calls++ & 3] = Machine.Registers.PC; };
    RunPasses(2);
    Machine.Paused.store(1);
    RunPasses(1);
    TraceHook = nullptr;
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(seenPc[0], 0x0050);
    EXPECT_EQ(seenPc[1], 0x0051);
}

// The window thread's road: the file read and checked there is handed over,
// and the emulation thread, paused until then, loads the cartridge, runs it
// and publishes its file.
TEST(EmulationLoop, ThreadServesALoadRequestedByAnotherThread) {
    StartProgram({});
    Machine.Paused.store(1);
    std::thread thread([] { EmulationThread(nullptr); });
    std::string rom = TestRomPath("timing_trace");
    ASSERT_TRUE(RequestCartridgeLoad(rom.c_str()));
    // Bounded only so that a broken load cannot hang the test run.
    for (int i = 0; i < 100000 && RunningCartridgeFile() != rom; ++i) std::this_thread::yield();
    Machine.Running.store(0);
    WakeEmulationThread();
    thread.join();
    EXPECT_EQ(Machine.Paused.load(), 0);
    EXPECT_EQ(Machine.LoadPending.load(), 0);
    ASSERT_FALSE(Recorded.Captions.empty());
    EXPECT_EQ(Recorded.Captions.back(), "Mirt - TIMINGTRACE");
    EXPECT_EQ(Machine.RomImage[0x150], 0xFB);  // the cartridge's EI
}
