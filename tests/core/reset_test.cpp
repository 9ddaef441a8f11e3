// The power-on reset: registers, cleared memories, the post-start I/O values,
// the sequencer's starting point, default palettes and the machine kind.
#include <gtest/gtest.h>

#include <cstring>

#include "core/core_machine.h"
#include "core/machine_state.h"
#include "core/reset.h"
#include "cpu/opcode.h"
#include "memory/cartridge.h"
#include "support/test_support.h"

using namespace core_tests;

namespace {

struct RegisterValue {
    uint16_t Address;
    uint8_t Expected;
};

// I/O bytes after the resets around a monochrome cartridge load. SC 0x7F is
// the written 0x7F with bits 1-6 forced; DIV 0 because any DIV write stores 0.
const RegisterValue IO_AFTER_LOAD[] = {
    {0xFF00, 0x00}, {0xFF01, 0x00}, {0xFF02, 0x7F}, {0xFF04, 0x00}, {0xFF05, 0x00}, {0xFF06, 0x00},
    {0xFF07, 0x00}, {0xFF0F, 0xE1}, {0xFF10, 0x80}, {0xFF11, 0xBF}, {0xFF12, 0xF3}, {0xFF14, 0xBF},
    {0xFF16, 0x3F}, {0xFF17, 0x00}, {0xFF19, 0xBF}, {0xFF1A, 0x7F}, {0xFF1B, 0xFF}, {0xFF1C, 0x9F},
    {0xFF1E, 0xBF}, {0xFF20, 0xFF}, {0xFF21, 0x00}, {0xFF22, 0x00}, {0xFF23, 0xBF}, {0xFF24, 0x77},
    {0xFF25, 0xF3}, {0xFF26, 0xF1}, {0xFF40, 0x91}, {0xFF41, 0x81}, {0xFF42, 0x00}, {0xFF43, 0x00},
    {0xFF44, 0x00}, {0xFF45, 0x00}, {0xFF47, 0xFC}, {0xFF48, 0xFF}, {0xFF49, 0xFF}, {0xFF4A, 0x00},
    {0xFF4B, 0x00}, {0xFF4C, 0xFE}, {0xFF4D, 0x7E}, {0xFF4E, 0xFF}, {0xFF4F, 0xFE}, {0xFF50, 0xFE},
    {0xFF51, 0x00}, {0xFF52, 0x00}, {0xFF53, 0x00}, {0xFF54, 0x00}, {0xFF55, 0xFF}, {0xFF56, 0x00},
    // 32 and 64 auto-incremented palette writes from index 0 leave both index registers at 0xC0.
    {0xFF68, 0xC0}, {0xFF6A, 0xC0}, {0xFF70, 0x00}, {0xFFFF, 0x00},
    // The data registers keep the last byte written: 0x7F (white), 0xF2 (object palette 7).
    {0xFF69, 0x7F}, {0xFF6B, 0xF2},
};

const uint8_t DEFAULT_OBJECT_PALETTES[64] = {
    0x00, 0x00, 0x27, 0xAF, 0x81, 0x49, 0xE9, 0x3C, 0xAC, 0x28, 0x53, 0xFE, 0x81, 0x51, 0x7D, 0x67,
    0x04, 0x04, 0xDF, 0xBF, 0x09, 0x01, 0xEF, 0xFF, 0x0C, 0x03, 0xFC, 0x77, 0x08, 0x69, 0xFE, 0xDB,
    0x0C, 0x84, 0xE9, 0x7F, 0x0C, 0x61, 0x1F, 0xDF, 0x00, 0x80, 0x7E, 0x7E, 0x04, 0x80, 0x58, 0x76,
    0x9B, 0x9C, 0xC3, 0xD6, 0x12, 0x4C, 0xCD, 0xEC, 0x3B, 0x26, 0x7B, 0xFA, 0x88, 0x48, 0xFF, 0xF2,
};

void ExpectPostBootProcessor(uint8_t a) {
    const RegisterFile& r = Machine.Registers;
    EXPECT_EQ(r.A, a);
    EXPECT_EQ(Machine.Flags, FLAG_Z);
    EXPECT_EQ(FlagsToF(Machine.Flags), 0x80);
    EXPECT_EQ(r.B, 0x00);
    EXPECT_EQ(r.C, 0x00);
    EXPECT_EQ(r.D, 0xFF);
    EXPECT_EQ(r.E, 0x56);
    EXPECT_EQ(r.H, 0x00);
    EXPECT_EQ(r.L, 0x0D);
    EXPECT_EQ(r.SP, 0xFFFE);
    EXPECT_EQ(r.PC, 0x0100);
}

void ExpectSequencerStart() {
    EXPECT_EQ(Machine.ModeType, 2);
    EXPECT_EQ(Machine.PrevModeType, 1);
    EXPECT_EQ(Machine.ModeIndex, 0);
    EXPECT_EQ(Machine.ModeDuration, 1);
    EXPECT_EQ(Machine.ModeCycles, 3);
    EXPECT_EQ(Machine.VBlankDelay, 9879);
    EXPECT_EQ(Machine.TileColumn, -1);
    EXPECT_EQ(Machine.TileColumnCycles, 0);
    EXPECT_EQ(Machine.LcdOffCounter, 0u);
}

void ExpectCountersCleared() {
    EXPECT_EQ(Machine.SpeedFactor, 1);
    EXPECT_EQ(Machine.StopRequest, 0);
    EXPECT_EQ(Machine.ImeEnabled, 0);
    EXPECT_EQ(Machine.EiDelay, 0);
    EXPECT_EQ(Machine.DiDelay, 0);
    EXPECT_EQ(Machine.HaltState, 0);
    EXPECT_EQ(Machine.DivCycles, 0u);
    EXPECT_EQ(Machine.TimerCycles, 0u);
    EXPECT_EQ(Machine.TimaCounter, 0);
    EXPECT_EQ(Machine.SerialBits, 0);
    EXPECT_EQ(Machine.HdmaActive, 0);
    EXPECT_EQ(Machine.HdmaBlocksLeft, 0);
    EXPECT_EQ(Machine.RomBankOffset, 0);
    EXPECT_EQ(Machine.RomBankRegister, 0);
    EXPECT_EQ(Machine.RamBank, 0);
    EXPECT_EQ(Machine.Mbc1Mode, 0);
}

// Leaves something in every field and memory the reset must clear.
void Scribble() {
    std::memset(Machine.MemoryImage + 0xC000, 0xAA, 0x4000);
    std::memset(Machine.VramBank1, 0xAA, sizeof Machine.VramBank1);
    std::memset(Machine.WramBanks, 0xAA, sizeof Machine.WramBanks);
    std::memset(Machine.CartRam, 0xAA, sizeof Machine.CartRam);
    Machine.SpeedFactor = 2;
    Machine.ImeEnabled = 1;
    Machine.EiDelay = 2;
    Machine.DiDelay = 1;
    Machine.HaltState = 1;
    Machine.StopRequest = 1;
    Machine.DivCycles = 200;
    Machine.TimerCycles = 100;
    Machine.TimaCounter = 300;
    Machine.SerialBits = 5;
    Machine.HdmaActive = 1;
    Machine.HdmaBlocksLeft = 7;
    Machine.LcdOffCounter = 1234;
    Machine.TileColumn = 9;
    Machine.TileColumnCycles = 5;
    Machine.VBlankDelay = 30;
    Machine.RomBankOffset = 0x4000;
    Machine.RomBankRegister = 2;
    Machine.RamBank = 3;
    Machine.Mbc1Mode = 1;
}

bool AllZero(const uint8_t* bytes, size_t size) {
    for (size_t i = 0; i < size; ++i)
        if (bytes[i] != 0) return false;
    return true;
}

}  // namespace

TEST(ResetMachine, AfterACartridgeLoadTheMachineHasThePostBootState) {
    StartProgram({});
    ExpectPostBootProcessor(0x01);
    ExpectSequencerStart();
    ExpectCountersCleared();
    EXPECT_EQ(Machine.ColorMode, 0);
    for (const RegisterValue& reg : IO_AFTER_LOAD)
        EXPECT_EQ(Machine.MemoryImage[reg.Address], reg.Expected) << std::hex << "register 0x" << reg.Address;
}

TEST(ResetMachine, ClearsEveryMemoryAndCounter) {
    StartProgram({});
    Scribble();
    ResetMachine();
    EXPECT_TRUE(AllZero(Machine.MemoryImage, 0xFF00));
    EXPECT_TRUE(AllZero(Machine.VramBank1, sizeof Machine.VramBank1));
    EXPECT_TRUE(AllZero(&Machine.WramBanks[0][0], sizeof Machine.WramBanks));
    EXPECT_TRUE(AllZero(Machine.CartRam, sizeof Machine.CartRam));  // all 16 banks, past 40000 bytes too
    ExpectCountersCleared();
    ExpectSequencerStart();
}

TEST(ResetMachine, FillsTheDefaultPalettesThroughThePaletteRegisters) {
    StartProgram({});
    for (int i = 0; i < 64; i += 2) {
        EXPECT_EQ(Machine.BgPaletteRam[i], 0xFF) << i;
        EXPECT_EQ(Machine.BgPaletteRam[i + 1], 0x7F) << i;
    }
    for (int i = 0; i < 64; ++i) EXPECT_EQ(Machine.ObjPaletteRam[i], DEFAULT_OBJECT_PALETTES[i]) << i;
}

TEST(ResetMachine, HeaderByte0x143ChoosesTheMachine) {
    struct Case {
        uint8_t ColourFlag;
        uint8_t A;
        uint8_t ColorMode;
    };
    const Case cases[] = {{0x80, 0x11, 1}, {0xC0, 0x11, 1}, {0x00, 0x01, 0}, {0x40, 0x01, 0}, {0x81, 0x01, 0}};
    for (const Case& c : cases) {
        StartProgram({}, c.ColourFlag);
        EXPECT_EQ(Machine.Registers.A, c.A) << int(c.ColourFlag);
        EXPECT_EQ(Machine.ColorMode, c.ColorMode) << int(c.ColourFlag);
        ExpectPostBootProcessor(c.A);
    }
}

TEST(ResetMachine, WithoutACartridgeOnlyTheDirectStoresAndClearsTakeEffect) {
    FreshMachine();
    Machine.Registers.A = 0x42;
    Machine.MemoryImage[0xFF40] = 0x91;
    Scribble();
    ResetMachine();
    EXPECT_EQ(Machine.Registers.A, 0x42);  // kept: no header to choose from
    EXPECT_EQ(Machine.ColorMode, 1);
    ExpectPostBootProcessor(0x42);
    ExpectSequencerStart();
    ExpectCountersCleared();
    // Every I/O byte is 0 except the ones stored directly with other values.
    for (uint32_t address = 0xFF00; address <= 0xFFFF; ++address) {
        uint8_t expected = 0;
        switch (address) {
        case 0xFF4C: expected = 0xFE; break;
        case 0xFF4D: expected = 0x7E; break;
        case 0xFF4E: expected = 0xFF; break;
        case 0xFF4F: expected = 0xFE; break;
        case 0xFF50: expected = 0xFE; break;
        case 0xFF55: expected = 0xFF; break;
        }
        EXPECT_EQ(Machine.MemoryImage[address], expected) << std::hex << "register 0x" << address;
    }
}

TEST(ResetMachine, LeavesTheThreadFlagsKeysAndCartridgeAlone) {
    StartProgram({});
    Machine.Paused.store(1);
    Machine.LoadPending.store(1);
    Machine.Running.store(7);
    Machine.JoypadKeys[3].store(0);
    Machine.CurrentOpcode = 0x1CB;
    Machine.StepCycles = 12;
    uint8_t* rom = Machine.RomImage;
    ResetMachine();
    EXPECT_EQ(Machine.Paused.load(), 1);
    EXPECT_EQ(Machine.LoadPending.load(), 1);
    EXPECT_EQ(Machine.Running.load(), 7);
    EXPECT_EQ(Machine.JoypadKeys[3].load(), 0);
    EXPECT_EQ(Machine.CurrentOpcode, 0x1CB);
    EXPECT_EQ(Machine.StepCycles, 12);
    EXPECT_EQ(Machine.RomImage, rom);
    EXPECT_EQ(Machine.RomBankCount, 2u);
}

// The STAT write inside the reset acts with the sequencer mode of that moment:
// in HBlank (mode 0) it raises IF bit 1 on top of the written 0xE1. The resets
// of a load run with mode 2 left by the reset before them, so they never do.
TEST(ResetMachine, TheStatWriteSeesTheModeOfThatMoment) {
    StartProgram({});
    Machine.ModeType = 0;
    ResetMachine();
    EXPECT_EQ(Machine.MemoryImage[0xFF0F], 0xE3);
    ResetMachine();  // the first reset left mode 2
    EXPECT_EQ(Machine.MemoryImage[0xFF0F], 0xE1);
}

TEST(ResetMachine, ThePushedFlagByteIs0x80AndZIsSet) {
    // PUSH AF at 0x0100, then JR Z,+1 over an INC B.
    StartProgram({0xF5, 0x28, 0x01, 0x04, 0x00});
    RunPasses(3);
    EXPECT_EQ(Machine.MemoryImage[0xFFFC], 0x80);
    EXPECT_EQ(Machine.MemoryImage[0xFFFD], 0x01);
    EXPECT_EQ(Machine.Registers.B, 0x00);
    EXPECT_EQ(Machine.Registers.PC, 0x0105);
}
