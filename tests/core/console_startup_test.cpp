// The console model's start: which console a cartridge runs on, the
// registers and I/O bytes at 0x0100 (Pan Docs, "Power-Up Sequence", and
// docs/console-startup.md for the values that are our choice), and the
// monochrome console's greys.
#include <gtest/gtest.h>

#include <vector>

#include "core/machine_state.h"
#include "cpu/opcode.h"
#include "door/machine_door.h"
#include "memory/address_space.h"
#include "memory/io_registers.h"
#include "support/test_support.h"

namespace {

// Loads a two-bank cartridge in `model` through the door (reset, load,
// reset, reset), with header bytes 0x143 and 0x14D (the header checksum).
void LoadIn(uint8_t model, uint8_t colourFlag, uint8_t checksum = 0x00) {
    FreshMachine();
    SetMachineModel(model);
    std::vector<uint8_t> image = MakeRomImage(2, 0x00, 0x00, 0x00, "STARTUP", colourFlag);
    image[0x14D] = checksum;
    ASSERT_TRUE(LoadCartridgeBytes(image.data(), image.size()));
}

struct ProcessorCase {
    const char* Name;
    uint8_t ColourFlag, Checksum;
    uint8_t ColorMode;
    uint8_t A, F, B, C, D, E, H, L;
};

// Pan Docs' table: the monochrome console (DMG) leaves A 0x01 and F with Z
// set, H and C set when the header checksum is not 0 (0xB0, else 0x80); the
// colour console in its colour mode A 0x11, F 0x80. Bit 7 of 0x143 alone
// picks the colour console.
TEST(ConsoleStartup, HeaderBit7PicksTheConsoleAndItsRegisters) {
    const ProcessorCase cases[] = {
        {"monochrome, checksum 0", 0x00, 0x00, 0, 0x01, 0x80, 0x00, 0x13, 0x00, 0xD8, 0x01, 0x4D},
        {"monochrome, checksum 0x3C", 0x00, 0x3C, 0, 0x01, 0xB0, 0x00, 0x13, 0x00, 0xD8, 0x01, 0x4D},
        {"bit 7 clear (0x40)", 0x40, 0x3C, 0, 0x01, 0xB0, 0x00, 0x13, 0x00, 0xD8, 0x01, 0x4D},
        {"colour (0x80)", 0x80, 0x3C, 1, 0x11, 0x80, 0x00, 0x00, 0xFF, 0x56, 0x00, 0x0D},
        {"colour only (0xC0)", 0xC0, 0x00, 1, 0x11, 0x80, 0x00, 0x00, 0xFF, 0x56, 0x00, 0x0D},
        {"bit 7 with other bits (0x84)", 0x84, 0x00, 1, 0x11, 0x80, 0x00, 0x00, 0xFF, 0x56, 0x00, 0x0D},
    };
    for (const ProcessorCase& c : cases) {
        SCOPED_TRACE(c.Name);
        LoadIn(MODEL_CONSOLE, c.ColourFlag, c.Checksum);
        const RegisterFile& r = Machine.Registers;
        EXPECT_EQ(Machine.ColorMode, c.ColorMode);
        EXPECT_EQ(r.A, c.A);
        EXPECT_EQ(FlagsToF(Machine.Flags), c.F);
        EXPECT_EQ(r.B, c.B);
        EXPECT_EQ(r.C, c.C);
        EXPECT_EQ(r.D, c.D);
        EXPECT_EQ(r.E, c.E);
        EXPECT_EQ(r.H, c.H);
        EXPECT_EQ(r.L, c.L);
        EXPECT_EQ(r.SP, 0xFFFE);
        EXPECT_EQ(r.PC, 0x0100);
        EXPECT_EQ(Machine.ImeEnabled, 0);
    }
    // The Zolvo model keeps its own rule: only 0x80 and 0xC0 choose colour.
    LoadIn(MODEL_ZOLVO, 0x84);
    EXPECT_EQ(Machine.ColorMode, 0);
    EXPECT_EQ(Machine.Registers.A, 0x01);
}

struct IoCase {
    uint16_t Address;
    uint8_t Monochrome, Colour;
};

// Pan Docs' hand-off table, as read. DIV, STAT and LY on the colour console
// are unknown there: ours are the monochrome values. OBP0 and OBP1 are not
// set by the start-up: ours 0xFF. The colour registers read 0xFF on the
// monochrome console. The sound registers read with their write-only bits
// set (NR13 0xFF and so on).
const IoCase IO_AT_START[] = {
    {0xFF00, 0xCF, 0xCF}, {0xFF01, 0x00, 0x00}, {0xFF02, 0x7E, 0x7F}, {0xFF04, 0xAB, 0xAB},
    {0xFF05, 0x00, 0x00}, {0xFF06, 0x00, 0x00}, {0xFF07, 0xF8, 0xF8}, {0xFF0F, 0xE1, 0xE1},
    {0xFF10, 0x80, 0x80}, {0xFF11, 0xBF, 0xBF}, {0xFF12, 0xF3, 0xF3}, {0xFF13, 0xFF, 0xFF},
    {0xFF14, 0xBF, 0xBF}, {0xFF16, 0x3F, 0x3F}, {0xFF17, 0x00, 0x00}, {0xFF18, 0xFF, 0xFF},
    {0xFF19, 0xBF, 0xBF}, {0xFF1A, 0x7F, 0x7F}, {0xFF1B, 0xFF, 0xFF}, {0xFF1C, 0x9F, 0x9F},
    {0xFF1D, 0xFF, 0xFF}, {0xFF1E, 0xBF, 0xBF}, {0xFF20, 0xFF, 0xFF}, {0xFF21, 0x00, 0x00},
    {0xFF22, 0x00, 0x00}, {0xFF23, 0xBF, 0xBF}, {0xFF24, 0x77, 0x77}, {0xFF25, 0xF3, 0xF3},
    {0xFF26, 0xF1, 0xF1}, {0xFF40, 0x91, 0x91}, {0xFF41, 0x85, 0x85}, {0xFF42, 0x00, 0x00},
    {0xFF43, 0x00, 0x00}, {0xFF44, 0x00, 0x00}, {0xFF45, 0x00, 0x00}, {0xFF46, 0xFF, 0x00},
    {0xFF47, 0xFC, 0xFC}, {0xFF48, 0xFF, 0xFF}, {0xFF49, 0xFF, 0xFF}, {0xFF4A, 0x00, 0x00},
    {0xFF4B, 0x00, 0x00}, {0xFF4D, 0xFF, 0x7E}, {0xFF4F, 0xFF, 0xFE}, {0xFF51, 0xFF, 0xFF},
    {0xFF52, 0xFF, 0xFF}, {0xFF53, 0xFF, 0xFF}, {0xFF54, 0xFF, 0xFF}, {0xFF55, 0xFF, 0xFF},
    {0xFF56, 0xFF, 0x3E}, {0xFF70, 0xFF, 0xF8},
};

// Each byte reads the same through the console model's register read and
// straight from the memory image, which the bus reads until the console's
// own bus lands.
TEST(ConsoleStartup, IoRegistersReadAsTheStartUpLeavesThem) {
    for (bool colour : {false, true}) {
        SCOPED_TRACE(colour ? "colour" : "monochrome");
        LoadIn(MODEL_CONSOLE, colour ? 0x80 : 0x00);
        for (const IoCase& c : IO_AT_START) {
            uint8_t expected = colour ? c.Colour : c.Monochrome;
            EXPECT_EQ(ReadIoRegisterConsole(c.Address), expected) << std::hex << c.Address;
            EXPECT_EQ(Machine.MemoryImage[c.Address], expected) << std::hex << c.Address;
        }
        EXPECT_EQ(Machine.MemoryImage[REG_IE], 0x00);
        EXPECT_EQ(Machine.CartRamEnabled, 0);
    }
}

struct GreyCase {
    const char* Name;
    uint8_t Model;
    uint16_t Register;
    uint8_t Value;
    int Set, Palette;                // the palette memory the register fills
    uint8_t Channel[4];              // each colour's red, green and blue (all equal: grey)
};

// BGP 0xE4 maps colours 0-3 to shades 0-3; OBP1 0x1B to shades 3-0. The
// console model's greys are 31, 21, 10 and 0 in 5 bits (x 8: 248, 168, 80,
// 0); the Zolvo model's shades are 31, 16, 8 and 0 (248, 128, 64, 0).
TEST(ConsoleStartup, TheMonochromeConsoleShowsItsGreys) {
    const GreyCase cases[] = {
        {"console BGP", MODEL_CONSOLE, REG_BGP, 0xE4, 0, 0, {248, 168, 80, 0}},
        {"console OBP1", MODEL_CONSOLE, REG_OBP1, 0x1B, 1, 1, {0, 80, 168, 248}},
        {"console OBP0 at start (0xFF)", MODEL_CONSOLE, 0, 0, 1, 0, {0, 0, 0, 0}},
        {"Zolvo BGP", MODEL_ZOLVO, REG_BGP, 0xE4, 0, 0, {248, 128, 64, 0}},
    };
    for (const GreyCase& c : cases) {
        SCOPED_TRACE(c.Name);
        LoadIn(c.Model, 0x00);
        if (c.Register != 0) WriteByte(c.Register, c.Value);
        auto& rgb = c.Set == 0 ? Machine.BgPaletteRgb : Machine.ObjPaletteRgb;
        for (int colour = 0; colour < 4; ++colour)
            for (int channel = 0; channel < 3; ++channel)
                EXPECT_EQ(rgb[c.Palette][colour][channel], c.Channel[colour]) << colour << " " << channel;
        // The monochrome console has no colour registers for the fill to leave its bytes in.
        if (c.Model != MODEL_CONSOLE) continue;
        for (uint16_t address : {REG_BCPS, REG_BCPD, REG_OCPS, REG_OCPD})
            EXPECT_EQ(Machine.MemoryImage[address], 0xFF) << std::hex << address;
    }
    // The Zolvo model's monochrome machine starts with the colour machine's
    // object palettes: object palette 0, colour 1 is 0xAF27 (red 7, green 25,
    // blue 11: 56, 200, 88), not a grey.
    LoadIn(MODEL_ZOLVO, 0x00);
    EXPECT_EQ(Machine.ObjPaletteRgb[0][1][2], 56);
    EXPECT_EQ(Machine.ObjPaletteRgb[0][1][1], 200);
    EXPECT_EQ(Machine.ObjPaletteRgb[0][1][0], 88);
}

}  // namespace
