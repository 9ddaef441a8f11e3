// Program writes to the I/O registers with side effects, the interrupt
// request, the OAM transfer and the colour machine's VRAM transfers.
#include <gtest/gtest.h>

#include "core/core_machine.h"
#include "core/machine_state.h"
#include "door/machine_door.h"
#include "memory/address_space.h"
#include "memory/console_bus.h"
#include "memory/io_registers.h"
#include "memory/vram_transfer.h"
#include "support/test_support.h"

using namespace core_tests;

namespace {

// Goes straight to MemoryImage. Setting a register here skips WriteByte's side effects, and a
// check here sees the stored byte, not what a read returns.
uint8_t& Io(uint16_t address) { return Machine.MemoryImage[address]; }

// A key value of 1 means released and 0 means pressed.
void ReleaseAllKeys() {
    for (auto& key : Machine.JoypadKeys) key.store(1);
}

}  // namespace

// IE masks each request. INT_SERIAL is not enabled, so only INT_TIMER and INT_VBLANK reach IF.
TEST(IoRegisters, RequestInterruptSetsOnlyEnabledBits) {
    StartProgram({});
    Io(REG_IF) = 0x00;
    Io(REG_IE) = INT_TIMER | INT_VBLANK;
    RequestInterrupt(INT_TIMER);
    RequestInterrupt(INT_SERIAL);
    EXPECT_EQ(Io(REG_IF), INT_TIMER);
    RequestInterrupt(INT_VBLANK);
    EXPECT_EQ(Io(REG_IF), INT_TIMER | INT_VBLANK);
}

// The byte is composed when P1 is written. Writing 0x20 reads the directions: 0xC0, plus the
// written 0x20, plus a low nibble with the pressed key's bit cleared. So Down gives 0xE0 | 0x07 =
// 0xE7. Writing 0x10 reads the buttons the same way. A key from the unselected group leaves the
// nibble at 0xF.
TEST(IoRegisters, JoypadIsComposedFromTheKeysAtTheWrite) {
    struct Case {
        int Pressed;  // key index, or -1 for none
        uint8_t Written;
        uint8_t Stored;
    };
    const Case cases[] = {
        {KEY_DOWN, 0x20, 0xE7}, {KEY_UP, 0x20, 0xEB},   {KEY_LEFT, 0x20, 0xED}, {KEY_RIGHT, 0x20, 0xEE},
        {KEY_A, 0x10, 0xDE},    {KEY_B, 0x10, 0xDD},    {KEY_SELECT, 0x10, 0xDB}, {KEY_START, 0x10, 0xD7},
        {KEY_A, 0x20, 0xEF},    {KEY_DOWN, 0x10, 0xDF}, {-1, 0x30, 0xFF},       {KEY_A, 0x30, 0xFF},
        {KEY_A, 0x03, 0xFF},    {-1, 0x00, 0xC0},       {-1, 0x0F, 0xCF},       {KEY_DOWN, 0x0F, 0xCF},
    };
    for (const Case& c : cases) {
        StartProgram({});
        ReleaseAllKeys();
        if (c.Pressed >= 0) Machine.JoypadKeys[c.Pressed].store(0);
        WriteByte(REG_P1, c.Written);
        EXPECT_EQ(ReadByte(REG_P1), c.Stored) << "key " << c.Pressed << " written " << int(c.Written);
    }
}

// A key pressed after the write shows only once P1 is written again: 0xEF before, 0xE7 after.
TEST(IoRegisters, JoypadKeepsTheComposedByteUntilTheNextWrite) {
    StartProgram({});
    ReleaseAllKeys();
    WriteByte(REG_P1, 0x20);
    Machine.JoypadKeys[KEY_DOWN].store(0);
    EXPECT_EQ(ReadByte(REG_P1), 0xEF);
    WriteByte(REG_P1, 0x20);
    EXPECT_EQ(ReadByte(REG_P1), 0xE7);
}

// Only values with both bit 7 and bit 0 set start a transfer, which sends SB's 0x5A and sets
// SerialBits to 8. In every case the stored SC has bits 6-1 set, so 0x80 becomes 0x80 | 0x7E =
// 0xFE.
TEST(IoRegisters, SerialControlStartsATransferAndReportsTheByte) {
    struct Case {
        uint8_t Written;
        uint8_t Stored;
        uint8_t Bits;
    };
    const Case cases[] = {{0x81, 0xFF, 8}, {0x80, 0xFE, 0}, {0x01, 0x7F, 0}, {0x00, 0x7E, 0}, {0xFF, 0xFF, 8}};
    for (const Case& c : cases) {
        StartProgram({});
        WriteByte(REG_SB, 0x5A);
        WriteByte(REG_SC, c.Written);
        EXPECT_EQ(Io(REG_SC), c.Stored) << int(c.Written);
        EXPECT_EQ(Machine.SerialBits, c.Bits) << int(c.Written);
        EXPECT_EQ(Recorded.SerialBytes.size(), c.Bits ? 1u : 0u) << int(c.Written);
        if (c.Bits) {
            EXPECT_EQ(Recorded.SerialBytes[0], 0x5A);
        }
    }
}

TEST(IoRegisters, DividerWriteStoresZeroAndRestartsTheCount) {
    StartProgram({});
    Io(REG_DIV) = 0x80;
    Machine.DivCycles = 200;
    WriteByte(REG_DIV, 0x55);
    EXPECT_EQ(Io(REG_DIV), 0x00);
    EXPECT_EQ(Machine.DivCycles, 0u);
}

// Any value with bit 2 set, 0xFC included, reloads the counter from TMA (0x42) and zeroes
// TimerCycles. TAC keeps the whole written byte.
TEST(IoRegisters, TimerControlWithBit2RestartsFromTma) {
    struct Case {
        uint8_t Written;
        bool Restarts;
    };
    const Case cases[] = {{0x04, true}, {0x05, true}, {0x07, true}, {0xFC, true}, {0x00, false}, {0x03, false}};
    for (const Case& c : cases) {
        StartProgram({});
        Io(REG_TMA) = 0x42;
        Machine.TimaCounter = 0x99;
        Machine.TimerCycles = 12;
        WriteByte(REG_TAC, c.Written);
        EXPECT_EQ(Io(REG_TAC), c.Written);
        EXPECT_EQ(Machine.TimaCounter, c.Restarts ? 0x42 : 0x99) << int(c.Written);
        EXPECT_EQ(Machine.TimerCycles, c.Restarts ? 0u : 12u) << int(c.Written);
    }
}

// Unlike RequestInterrupt, a program write to IF is not masked by IE, and it keeps the top three
// bits as well.
TEST(IoRegisters, InterruptFlagsTakeEveryBitWhateverIeHolds) {
    StartProgram({});
    Io(REG_IE) = 0x00;
    WriteByte(REG_IF, 0x1F);
    EXPECT_EQ(Io(REG_IF), 0x1F);
    WriteByte(REG_IF, 0xE0);
    EXPECT_EQ(Io(REG_IF), 0xE0);
}

// Only a change of bit 7 from off to on resets the sequencer to index 0, duration 1, cycles 2 and
// previous type 5. A written value with bit 7 clear sets LcdOffCounter to 1 whether the LCD was on
// or off.
TEST(IoRegisters, LcdControlRestartsTheSequencerOnlyWhenSwitchingOn) {
    struct Case {
        uint8_t Before;
        uint8_t Written;
        bool Restarts;
        uint32_t OffCounter;
    };
    const Case cases[] = {
        {0x11, 0x91, true, 77}, {0x91, 0x91, false, 77}, {0x91, 0x11, false, 1}, {0x11, 0x11, false, 1},
    };
    for (const Case& c : cases) {
        StartProgram({});
        Io(REG_LCDC) = c.Before;
        Machine.ModeIndex = 100;
        Machine.ModeDuration = 175;
        Machine.ModeCycles = 50;
        Machine.PrevModeType = 2;
        Machine.LcdOffCounter = 77;
        WriteByte(REG_LCDC, c.Written);
        EXPECT_EQ(Io(REG_LCDC), c.Written);
        EXPECT_EQ(Machine.ModeIndex, c.Restarts ? 0 : 100);
        EXPECT_EQ(Machine.ModeDuration, c.Restarts ? 1 : 175);
        EXPECT_EQ(Machine.ModeCycles, c.Restarts ? 2 : 50);
        EXPECT_EQ(Machine.PrevModeType, c.Restarts ? 5 : 2);
        EXPECT_EQ(Machine.LcdOffCounter, c.OffCounter);
    }
}

// The request goes into IF directly, so bit 1 (0x02) appears even with IE at 0. It appears only in
// modes 0 and 1.
TEST(IoRegisters, StatWriteInHBlankOrVBlankRaisesTheStatusRequest) {
    struct Case {
        int32_t Mode;
        uint8_t IfAfter;
    };
    const Case cases[] = {{0, 0x02}, {1, 0x02}, {2, 0x00}, {3, 0x00}, {5, 0x00}};
    for (const Case& c : cases) {
        StartProgram({});
        Io(REG_IE) = 0x00;
        Io(REG_IF) = 0x00;
        Machine.ModeType = c.Mode;
        WriteByte(REG_STAT, 0xC7);
        EXPECT_EQ(Io(REG_IF), c.IfAfter) << c.Mode;
        EXPECT_EQ(Io(REG_STAT), 0xC7);  // all eight bits as written
    }
}

// The pattern i ^ 0x5A gives each copied byte a value tied to its position, and the 0 left at
// 0xFEA0 shows the copy stops after 160 bytes.
TEST(IoRegisters, DmaCopiesAPageIntoOam) {
    StartProgram({});
    for (int i = 0; i < 0x100; ++i) WriteByte(uint16_t(0xC100 + i), uint8_t(i ^ 0x5A));
    WriteByte(REG_DMA, 0xC1);
    for (int i = 0; i < 160; ++i) EXPECT_EQ(Io(uint16_t(0xFE00 + i)), uint8_t(i ^ 0x5A)) << i;
    EXPECT_EQ(Io(0xFEA0), 0x00);
    EXPECT_EQ(Io(REG_DMA), 0xC1);
}

// DMA source 0x01 means address 0x0100, where the program bytes sit in the cartridge.
TEST(IoRegisters, DmaReadsThroughTheBusFromTheCartridge) {
    StartProgram({0x11, 0x22, 0x33});
    WriteByte(REG_DMA, 0x01);
    EXPECT_EQ(Io(0xFE00), 0x11);
    EXPECT_EQ(Io(0xFE02), 0x33);
}

TEST(IoRegisters, MonochromePaletteWritesConvertOnlyOnTheMonochromeMachine) {
    StartProgram({}, 0x00);
    // 0xE4 maps colours 0-3 to shades 0-3. BCPS ends at 0x88, which is bit 7 plus index 8 after
    // four two-byte colours. Colour 1 is stored low byte first.
    WriteByte(REG_BGP, 0xE4);
    EXPECT_EQ(Io(REG_BGP), 0xE4);
    EXPECT_EQ(Machine.ColorMode, 0);
    EXPECT_EQ(Io(REG_BCPS), 0x88);  // the conversion wrote palette 0 through BCPS/BCPD
    EXPECT_EQ(Machine.BgPaletteRam[2], 0x10);  // colour 1: light grey 0x4210
    EXPECT_EQ(Machine.BgPaletteRam[3], 0x42);

    // On the colour machine the BGP write only stores the byte.
    StartProgram({}, 0x80);
    WriteByte(REG_BGP, 0xE4);
    EXPECT_EQ(Io(REG_BGP), 0xE4);
    EXPECT_EQ(Io(REG_BCPS), 0xC0);  // as the reset left it
    EXPECT_EQ(Machine.BgPaletteRam[2], 0xFF);
}

// Each data register reads palette memory at the index its select register holds. Object byte 5
// gives 0x49, and background byte 2 gives the reset 0xFF.
TEST(IoRegisters, PaletteDataReadsComeFromThePaletteMemory) {
    StartProgram({}, 0x80);
    WriteByte(REG_OCPS, 0x05);
    WriteByte(REG_BCPS, 0x02);
    EXPECT_EQ(ReadByte(REG_OCPD), 0x49);  // object palette 0 byte 5
    EXPECT_EQ(ReadByte(REG_BCPD), 0xFF);
    EXPECT_EQ(ReadPaletteDataRegister(REG_OCPD), 0x49);

    StartProgram({}, 0x00);  // the monochrome machine reads the stored byte
    Io(REG_OCPD) = 0x12;
    EXPECT_EQ(ReadByte(REG_OCPD), 0x12);
}

namespace {

// A colour machine with 0x800 bytes of pattern at 0xC000 and the transfer
// registers pointing there and at VRAM 0x8000; the low nibbles are ignored.
void StartVramTransferMachine(uint8_t lcdc) {
    StartProgram({}, 0x80);
    // Byte i of the pattern is i * 7 + 1, cut to 8 bits, so CopiedBytes can tell how far a copy
    // reached.
    for (int i = 0; i < 0x800; ++i) WriteByte(uint16_t(0xC000 + i), uint8_t(i * 7 + 1));
    WriteByte(REG_HDMA1, 0xC0);
    WriteByte(REG_HDMA2, 0x0F);
    WriteByte(REG_HDMA3, 0xE0);  // only bits 0-4 count: 0x8000
    WriteByte(REG_HDMA4, 0x0F);
    // LCDC is stored directly, skipping its write handler. Bit 7 decides whether an HBlank
    // transfer may start.
    Io(REG_LCDC) = lcdc;
}

// Counts matching bytes from 0x8000 up to the first mismatch, capped at 0x2000.
int CopiedBytes() {
    int count = 0;
    while (count < 0x2000 && ReadByte(uint16_t(0x8000 + count)) == uint8_t(count * 7 + 1)) ++count;
    return count;
}

}  // namespace

// The length is (written & 0x7F) + 1 blocks of 16 bytes, so 0x7F gives 128 * 16 = 2048. Source and
// destination both advance by the bytes copied.
TEST(IoRegisters, GeneralVramTransferCopiesAtOnce) {
    struct Case {
        uint8_t Written;
        int Bytes;
    };
    const Case cases[] = {{0x00, 16}, {0x01, 32}, {0x7F, 2048}};
    for (const Case& c : cases) {
        StartVramTransferMachine(0x91);
        WriteByte(REG_HDMA5, c.Written);
        EXPECT_EQ(CopiedBytes(), c.Bytes) << int(c.Written);
        EXPECT_EQ(Io(REG_HDMA5), 0xFF);
        EXPECT_EQ(Machine.HdmaActive, 0);
        EXPECT_EQ(Machine.HdmaSource, 0xC000 + c.Bytes);
        EXPECT_EQ(Machine.HdmaDest, 0x8000 + c.Bytes);
    }
}

// VramBank1 is indexed by the full address, and bank 0 at 0x8000 stays 0.
TEST(IoRegisters, GeneralVramTransferFollowsVbk) {
    StartVramTransferMachine(0x91);
    WriteByte(REG_VBK, 0x01);
    WriteByte(REG_HDMA5, 0x00);
    EXPECT_EQ(Machine.VramBank1[0x8000], 0x01);
    EXPECT_EQ(Machine.VramBank1[0x800F], uint8_t(15 * 7 + 1));
    EXPECT_EQ(Io(0x8000), 0x00);
}

// 0x83 asks for 4 blocks at HBlank, and HDMA5 reads 0x03 until a step runs. Each step copies 16
// bytes and lowers HDMA5 by one, down to 0xFF.
TEST(IoRegisters, HBlankVramTransferCountsDownOneBlockPerStep) {
    StartVramTransferMachine(0x91);
    WriteByte(REG_HDMA5, 0x83);
    EXPECT_EQ(Io(REG_HDMA5), 0x03);
    EXPECT_EQ(Machine.HdmaActive, 1);
    EXPECT_EQ(Machine.HdmaBlocksLeft, 4);
    EXPECT_EQ(CopiedBytes(), 0);
    const uint8_t expected[] = {0x02, 0x01, 0x00, 0xFF};
    for (int step = 0; step < 4; ++step) {
        VramTransferHBlankStep();
        EXPECT_EQ(Io(REG_HDMA5), expected[step]) << step;
        EXPECT_EQ(CopiedBytes(), 16 * (step + 1));
    }
    EXPECT_EQ(Machine.HdmaActive, 0);
    VramTransferHBlankStep();  // idle: nothing more
    EXPECT_EQ(CopiedBytes(), 64);
}

// A write with bit 7 clear cancels the running transfer and stores 0x00. Only the block from the
// first step remains.
TEST(IoRegisters, WritingBit7ClearStopsAnHBlankTransfer) {
    StartVramTransferMachine(0x91);
    WriteByte(REG_HDMA5, 0x83);
    VramTransferHBlankStep();
    WriteByte(REG_HDMA5, 0x00);
    EXPECT_EQ(Machine.HdmaActive, 0);
    EXPECT_EQ(Io(REG_HDMA5), 0x00);
    EXPECT_EQ(CopiedBytes(), 16);  // no general transfer either
    VramTransferHBlankStep();
    EXPECT_EQ(CopiedBytes(), 16);
}

// With LCDC bit 7 clear (0x11), HDMA5 still stores 0x03, but no transfer becomes active.
TEST(IoRegisters, HBlankVramTransferWithTheLcdOffStartsNothing) {
    StartVramTransferMachine(0x11);
    WriteByte(REG_HDMA5, 0x83);
    EXPECT_EQ(Io(REG_HDMA5), 0x03);
    EXPECT_EQ(Machine.HdmaActive, 0);
    VramTransferHBlankStep();
    EXPECT_EQ(CopiedBytes(), 0);
}

TEST(IoRegisters, Hdma5IsAPlainStoreOnTheMonochromeMachine) {
    StartProgram({}, 0x00);
    WriteByte(REG_HDMA5, 0x83);
    EXPECT_EQ(Io(REG_HDMA5), 0x83);
    EXPECT_EQ(Machine.HdmaActive, 0);
    WriteByte(REG_HDMA5, 0x00);
    EXPECT_EQ(Io(REG_HDMA5), 0x00);
}

namespace {

// Stored is written straight into memory. Monochrome and Colour are what ReadIoRegisterConsole
// must return for it.
struct ConsoleReadCase {
    uint16_t Address;
    uint8_t Stored;
    uint8_t Monochrome, Colour;  // what a read gives on each console
};

// The console model's reads of 0xFF00-0xFF7F: unused bits read 1 (Pan Docs'
// register pages: IF bits 7-5, SC bits 6-1 with bit 1 the colour console's
// fast clock, STAT bit 7, TAC bits 7-3, KEY1 bits 6-1, VBK bits 7-1, RP bits
// 5-2 and bit 1 with no light, BCPS/OCPS bit 6, SVBK bits 7-3, 0xFF75 bits
// 7 and 3-0); unmapped addresses and write-only registers read 0xFF; the
// monochrome console has no colour registers at all.
const ConsoleReadCase CONSOLE_READS[] = {
    {0xFF0F, 0x00, 0xE0, 0xE0}, {0xFF02, 0x00, 0x7E, 0x7C}, {0xFF02, 0x81, 0xFF, 0xFD},
    {0xFF41, 0x00, 0x80, 0x80}, {0xFF07, 0x05, 0xFD, 0xFD}, {0xFF05, 0x00, 0x00, 0x00},
    {0xFF44, 0x99, 0x99, 0x99}, {0xFF03, 0x00, 0xFF, 0xFF}, {0xFF4C, 0x00, 0xFF, 0xFF},
    {0xFF4D, 0x00, 0xFF, 0x7E}, {0xFF4F, 0x00, 0xFF, 0xFE}, {0xFF51, 0x00, 0xFF, 0xFF},
    {0xFF55, 0x12, 0xFF, 0x12}, {0xFF56, 0x00, 0xFF, 0x3E}, {0xFF68, 0x05, 0xFF, 0x45},
    {0xFF6A, 0x00, 0xFF, 0x40}, {0xFF6C, 0x00, 0xFF, 0xFE}, {0xFF70, 0x02, 0xFF, 0xFA},
    {0xFF72, 0x5A, 0xFF, 0x5A}, {0xFF75, 0x00, 0xFF, 0x8F}, {0xFF7F, 0x00, 0xFF, 0xFF},
};

// The colour flag passed to MakeRomImage decides which console the load sets up.
void LoadConsole(bool colour) {
    FreshMachine();
    SetMachineModel(MODEL_CONSOLE);
    std::vector<uint8_t> image = MakeRomImage(2, 0x00, 0x00, 0x00, "READS", colour ? 0x80 : 0x00);
    ASSERT_TRUE(LoadCartridgeBytes(image.data(), image.size()));
}

}  // namespace

// A read adds the fixed one-bits to the stored byte. SVBK's 0x02 reads 0x02 | 0xF8 = 0xFA, BCPS's
// 0x05 reads 0x45, and SC's 0x00 reads 0x7E on monochrome but 0x7C on colour.
TEST(IoRegisters, ConsoleModelUnusedBitsReadOne) {
    for (bool colour : {false, true}) {
        SCOPED_TRACE(colour ? "colour" : "monochrome");
        LoadConsole(colour);
        for (const ConsoleReadCase& c : CONSOLE_READS) {
            Io(c.Address) = c.Stored;
            EXPECT_EQ(ReadIoRegisterConsole(c.Address), colour ? c.Colour : c.Monochrome) << std::hex << c.Address;
        }
    }
}

// The sound registers read from the unit's own copy with their write-only
// bits set (sound.md's read masks): NR11's length bits, NR13 whole; with the
// unit off its registers are cleared and NR52 shows only its unused bits.
TEST(IoRegisters, ConsoleModelSoundReadsShowOnlyReadableBits) {
    LoadConsole(false);
    WriteByte(0xFF11, 0x45);
    WriteByte(0xFF13, 0x12);
    // NR11's 0x45 reads 0x45 | 0x3F = 0x7F. NR52's 0xF1 is 0x80 for power, plus 0x70 unused, plus
    // 0x01 for channel 1.
    EXPECT_EQ(ReadIoRegisterConsole(0xFF11), 0x7F);
    EXPECT_EQ(ReadIoRegisterConsole(0xFF13), 0xFF);
    EXPECT_EQ(ReadIoRegisterConsole(0xFF26), 0xF1);  // powered, channel 1 on since the start
    WriteByte(0xFF26, 0x00);
    EXPECT_EQ(ReadIoRegisterConsole(0xFF26), 0x70);
    EXPECT_EQ(ReadIoRegisterConsole(0xFF24), 0x00);
    // The stored NR11 is now 0, and its length bits still read 1, giving 0x3F.
    EXPECT_EQ(ReadIoRegisterConsole(0xFF11), 0x3F);
}

// The monochrome console ignores writes to the colour registers; the colour
// console takes them.
TEST(IoRegisters, ConsoleModelMonochromeIgnoresColourRegisterWrites) {
    // Writes go through ConsoleWriteSlow. On colour, SVBK's 0x03 reads 0x03 | 0xF8 = 0xFB, and
    // KEY1's 0x01 reads 0x01 | 0x7E = 0x7F. On monochrome the stored bytes stay 0xFF.
    for (bool colour : {false, true}) {
        SCOPED_TRACE(colour ? "colour" : "monochrome");
        LoadConsole(colour);
        ConsoleWriteSlow(REG_VBK, 0x01);
        ConsoleWriteSlow(REG_SVBK, 0x03);
        ConsoleWriteSlow(REG_KEY1, 0x01);
        EXPECT_EQ(Io(REG_VBK), colour ? 0x01 : 0xFF);
        EXPECT_EQ(ReadIoRegisterConsole(REG_SVBK), colour ? 0xFB : 0xFF);
        EXPECT_EQ(ReadIoRegisterConsole(REG_KEY1), colour ? 0x7F : 0xFF);
        EXPECT_EQ(Io(REG_SVBK), colour ? 0x03 : 0xFF);
    }
}
