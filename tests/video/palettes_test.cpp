// Palette data writes on the colour machine and the monochrome palette
// conversion, through the bus as a cartridge would do them.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "core/machine_state.h"
#include "memory/address_space.h"
#include "memory/cartridge.h"
#include "support/test_support.h"
#include "video/palettes.h"
#include "video/picture_reference.h"
#include "video/pixel_format.h"

namespace {

const DisplayFormat& Xrgb8888() { return DISPLAY_FORMATS[3]; }

// A machine with a cartridge loaded (the bus only acts with one) in the given
// display format, on the colour or the monochrome machine.
void LoadedMachine(bool colour, const DisplayFormat& format = Xrgb8888()) {
    FreshMachine();
    UseDisplayFormat(format);
    std::vector<uint8_t> rom = MakeRomImage(2, 0x00, 0x00, 0x00, "PALETTES", colour ? 0x80 : 0x00);
    LoadCartridgeImage(rom.data(), rom.size());
    Machine.ColorMode = colour ? 1 : 0;
}

// Every background colour white, as the power-on defaults leave them.
void AllBackgroundWhite() {
    uint8_t mode = Machine.ColorMode;
    Machine.ColorMode = 1;
    WriteByte(REG_BCPS, 0x80);
    for (int i = 0; i < 32; ++i) {
        WriteByte(REG_BCPD, 0xFF);
        WriteByte(REG_BCPD, 0x7F);
    }
    Machine.ColorMode = mode;
}

struct Channels {
    uint8_t Red, Green, Blue;
    bool operator==(const Channels&) const = default;
};

Channels BgChannels(int palette, int colour) {
    const uint8_t* rgb = Machine.BgPaletteRgb[palette][colour];
    return {rgb[2], rgb[1], rgb[0]};
}

Channels ObjChannels(int palette, int colour) {
    const uint8_t* rgb = Machine.ObjPaletteRgb[palette][colour];
    return {rgb[2], rgb[1], rgb[0]};
}

Channels ChannelsOf(uint16_t colour) {
    return {uint8_t((colour & 31) * 8), uint8_t(((colour >> 5) & 31) * 8), uint8_t(((colour >> 10) & 31) * 8)};
}

void PrintTo(const Channels& c, std::ostream* out) {
    *out << "r" << int(c.Red) << " g" << int(c.Green) << " b" << int(c.Blue);
}

TEST(PaletteDataTest, EachByteChangesItsHalfOfTheColourAtOnce) {
    LoadedMachine(true);
    AllBackgroundWhite();
    WriteByte(REG_BCPS, 0x80);
    WriteByte(REG_BCPD, 0x1F);
    // Low byte only: red and the low green bits from it, the rest still white.
    EXPECT_EQ(BgChannels(0, 0), (Channels{0xF8, 0xC0, 0xF8}));
    EXPECT_EQ(Machine.BgPixelValues[0], 0xF8C0F8u);
    WriteByte(REG_BCPD, 0x00);
    EXPECT_EQ(BgChannels(0, 0), (Channels{0xF8, 0x00, 0x00}));
    EXPECT_EQ(Machine.BgPixelValues[0], 0xF80000u);
    EXPECT_EQ(Machine.MemoryImage[REG_BCPS], 0x82);
    EXPECT_EQ(Machine.BgPaletteRam[0], 0x1F);
    EXPECT_EQ(Machine.BgPaletteRam[1], 0x00);
    EXPECT_EQ(BgChannels(0, 1), ChannelsOf(0x7FFF));  // the neighbour is untouched
}

TEST(PaletteDataTest, HighByteWithoutAutoIncrement) {
    LoadedMachine(true);
    AllBackgroundWhite();
    WriteByte(REG_BCPS, 0x01);
    WriteByte(REG_BCPD, 0x7C);
    // blue from bits 2-6, green's top two bits from bits 0-1; red and green's
    // low six bits kept.
    EXPECT_EQ(BgChannels(0, 0), (Channels{0xF8, 0x38, 0xF8}));
    EXPECT_EQ(Machine.MemoryImage[REG_BCPS], 0x01);
    EXPECT_EQ(Machine.BgPaletteRam[1], 0x7C);
}

TEST(PaletteDataTest, IndexWrapsAfterTheLastByte) {
    LoadedMachine(true);
    WriteByte(REG_OCPS, 0xBF);
    WriteByte(REG_OCPD, 0x55);
    EXPECT_EQ(Machine.ObjPaletteRam[0x3F], 0x55);
    EXPECT_EQ(Machine.MemoryImage[REG_OCPS], 0xC0);
    WriteByte(REG_OCPD, 0x66);
    EXPECT_EQ(Machine.ObjPaletteRam[0x00], 0x66);
    EXPECT_EQ(Machine.MemoryImage[REG_OCPS], 0x81);
}

// Colours written whole, low byte then high byte, land at the palette and
// colour the index selects, with bit 15 ignored for the colour.
TEST(PaletteDataTest, WholeColoursByPaletteAndColour) {
    struct Case {
        int Set;
        uint8_t Index;  // BCPS / OCPS value with auto-increment
        uint8_t Low, High;
        int Palette, Colour;
        Channels Expected;
    };
    const Case cases[] = {
        {PALETTE_SET_BG, 0x80, 0x1F, 0x00, 0, 0, {0xF8, 0x00, 0x00}},
        {PALETTE_SET_BG, 0x86, 0xE0, 0x03, 0, 3, {0x00, 0xF8, 0x00}},
        {PALETTE_SET_BG, 0xBE, 0x00, 0x7C, 7, 3, {0x00, 0x00, 0xF8}},
        {PALETTE_SET_BG, 0x9A, 0x21, 0x84, 3, 1, {0x08, 0x08, 0x08}},  // bit 15 set
        {PALETTE_SET_OBJ, 0x88, 0x27, 0xAF, 1, 0, {0x38, 0xC8, 0x58}},
        {PALETTE_SET_OBJ, 0xB4, 0xFF, 0x7F, 6, 2, {0xF8, 0xF8, 0xF8}},
    };
    for (const Case& c : cases) {
        LoadedMachine(true);
        uint16_t indexRegister = c.Set == PALETTE_SET_BG ? REG_BCPS : REG_OCPS;
        uint16_t dataRegister = c.Set == PALETTE_SET_BG ? REG_BCPD : REG_OCPD;
        WriteByte(indexRegister, c.Index);
        WriteByte(dataRegister, c.Low);
        WriteByte(dataRegister, c.High);
        Channels got = c.Set == PALETTE_SET_BG ? BgChannels(c.Palette, c.Colour) : ObjChannels(c.Palette, c.Colour);
        EXPECT_EQ(got, c.Expected) << "index " << std::hex << int(c.Index);
        const uint8_t* ram = c.Set == PALETTE_SET_BG ? Machine.BgPaletteRam : Machine.ObjPaletteRam;
        EXPECT_EQ(ram[c.Index & 0x3F], c.Low);
        EXPECT_EQ(ram[(c.Index & 0x3F) + 1], c.High);  // bit 7 kept in the palette memory
        const uint32_t* values = c.Set == PALETTE_SET_BG ? Machine.BgPixelValues : Machine.ObjPixelValues;
        EXPECT_EQ(values[4 * c.Palette + c.Colour],
                  (uint32_t(c.Expected.Red) << 16) | (uint32_t(c.Expected.Green) << 8) | c.Expected.Blue);
        EXPECT_EQ(Machine.MemoryImage[indexRegister], ((c.Index & 0x3F) + 2) | 0x80);
    }
}

// The pixel values are computed in the display format in use at the write.
TEST(PaletteDataTest, PixelValuesFollowTheDisplayFormat) {
    struct Case {
        int Format;
        uint32_t White, Grey;
    };
    const Case cases[] = {{0, 0xFFDF, 0x8410}, {1, 0x7FFF, 0x4210}, {2, 0xF8F8F8, 0x808080}, {3, 0xF8F8F8, 0x808080}};
    for (const Case& c : cases) {
        LoadedMachine(true, DISPLAY_FORMATS[c.Format]);
        WriteByte(REG_BCPS, 0x80);
        for (uint8_t byte : {0xFF, 0x7F, 0x10, 0x42}) WriteByte(REG_BCPD, byte);
        EXPECT_EQ(Machine.BgPixelValues[0], c.White) << DISPLAY_FORMATS[c.Format].Name;
        EXPECT_EQ(Machine.BgPixelValues[1], c.Grey) << DISPLAY_FORMATS[c.Format].Name;
    }
}

TEST(PaletteDataTest, MonochromeMachineOnlyStoresTheByte) {
    LoadedMachine(false);
    Machine.MemoryImage[REG_BCPS] = 0x80;
    WriteByte(REG_BCPD, 0x1F);
    WriteByte(REG_OCPD, 0x1F);
    EXPECT_EQ(Machine.BgPaletteRam[0], 0x00);
    EXPECT_EQ(Machine.ObjPaletteRam[0], 0x00);
    EXPECT_EQ(BgChannels(0, 0), (Channels{0, 0, 0}));
    EXPECT_EQ(Machine.MemoryImage[REG_BCPD], 0x1F);
    EXPECT_EQ(Machine.MemoryImage[REG_BCPS], 0x80);
}

TEST(MonoPaletteTest, ConvertsTheFourFieldsIntoTheTargetPalette) {
    struct Case {
        uint16_t Register;
        uint8_t Value;
        int Set, Palette;
        std::array<int, 4> Shades;  // shade of colour 0..3
        uint16_t IndexRegister;
        uint8_t IndexAfter;
    };
    const Case cases[] = {
        {REG_BGP, 0xE4, PALETTE_SET_BG, 0, {0, 1, 2, 3}, REG_BCPS, 0x88},
        {REG_BGP, 0x1B, PALETTE_SET_BG, 0, {3, 2, 1, 0}, REG_BCPS, 0x88},
        {REG_OBP0, 0xD2, PALETTE_SET_OBJ, 0, {2, 0, 1, 3}, REG_OCPS, 0x88},
        {REG_OBP1, 0x1B, PALETTE_SET_OBJ, 1, {3, 2, 1, 0}, REG_OCPS, 0x90},
        {REG_OBP1, 0x00, PALETTE_SET_OBJ, 1, {0, 0, 0, 0}, REG_OCPS, 0x90},
    };
    for (const Case& c : cases) {
        LoadedMachine(false);
        Machine.MemoryImage[c.IndexRegister] = 0x3F;  // wherever the index was, the conversion restarts it
        ConvertMonoPalette(c.Register, c.Value);
        EXPECT_EQ(Machine.ColorMode, 0);
        EXPECT_EQ(Machine.MemoryImage[c.IndexRegister], c.IndexAfter);
        const uint8_t* ram = c.Set == PALETTE_SET_BG ? Machine.BgPaletteRam : Machine.ObjPaletteRam;
        const uint32_t* values = c.Set == PALETTE_SET_BG ? Machine.BgPixelValues : Machine.ObjPixelValues;
        for (int colour = 0; colour < 4; ++colour) {
            uint16_t shade = SHADE_COLOURS[c.Shades[colour]];
            SCOPED_TRACE(testing::Message() << "register " << std::hex << c.Register << " value " << int(c.Value)
                                            << " colour " << colour);
            EXPECT_EQ(ram[8 * c.Palette + 2 * colour], uint8_t(shade));
            EXPECT_EQ(ram[8 * c.Palette + 2 * colour + 1], uint8_t(shade >> 8));
            Channels got = c.Set == PALETTE_SET_BG ? BgChannels(c.Palette, colour) : ObjChannels(c.Palette, colour);
            EXPECT_EQ(got, ChannelsOf(shade));
            EXPECT_EQ(values[4 * c.Palette + colour], ExpectedDisplayValue(Xrgb8888(), shade));
        }
        uint16_t dataRegister = c.Set == PALETTE_SET_BG ? REG_BCPD : REG_OCPD;
        EXPECT_EQ(Machine.MemoryImage[dataRegister], uint8_t(SHADE_COLOURS[c.Shades[3]] >> 8));
    }
}

// The palette registers reach the conversion through the bus on the
// monochrome machine only; the register keeps the value written.
TEST(MonoPaletteTest, RegisterWritesThroughTheBus) {
    LoadedMachine(false);
    WriteByte(REG_BGP, 0xE4);
    WriteByte(REG_OBP1, 0x1B);
    EXPECT_EQ(ReadByte(REG_BGP), 0xE4);
    EXPECT_EQ(ReadByte(REG_OBP1), 0x1B);
    EXPECT_EQ(Machine.ColorMode, 0);
    for (int colour = 0; colour < 4; ++colour) {
        EXPECT_EQ(BgChannels(0, colour), ChannelsOf(SHADE_COLOURS[colour]));
        EXPECT_EQ(ObjChannels(1, colour), ChannelsOf(SHADE_COLOURS[3 - colour]));
    }

    LoadedMachine(true);
    AllBackgroundWhite();
    for (uint16_t reg : {REG_BGP, REG_OBP0, REG_OBP1}) WriteByte(reg, 0x1B);
    EXPECT_EQ(ReadByte(REG_BGP), 0x1B);
    EXPECT_EQ(BgChannels(0, 0), ChannelsOf(0x7FFF));
    EXPECT_EQ(ObjChannels(0, 0), (Channels{0, 0, 0}));
    EXPECT_EQ(ObjChannels(1, 3), (Channels{0, 0, 0}));
    EXPECT_EQ(Machine.MemoryImage[REG_BCPS], 0xC0);  // no conversion restarted the index
}

TEST(MonoPaletteTest, ObjectPaletteOneLeavesPaletteZeroAlone) {
    LoadedMachine(false);
    ConvertMonoPalette(REG_OBP0, 0xE4);
    ConvertMonoPalette(REG_OBP1, 0x1B);
    EXPECT_EQ(ObjChannels(0, 1), ChannelsOf(SHADE_COLOURS[1]));
    EXPECT_EQ(ObjChannels(0, 3), ChannelsOf(SHADE_COLOURS[3]));
    EXPECT_EQ(ObjChannels(1, 0), ChannelsOf(SHADE_COLOURS[3]));
    EXPECT_EQ(ObjChannels(1, 3), ChannelsOf(SHADE_COLOURS[0]));
}

TEST(MonoPaletteTest, UsesTheShadesTable) {
    EXPECT_EQ(DmgShades[0], 0x7FFF);
    EXPECT_EQ(DmgShades[1], 0x4210);
    EXPECT_EQ(DmgShades[2], 0x2108);
    EXPECT_EQ(DmgShades[3], 0x0000);
}

// Without a cartridge the bus ignores writes, so the conversion changes no
// palette; it still leaves the monochrome machine selected.
TEST(MonoPaletteTest, NothingHappensWithoutACartridge) {
    FreshMachine();
    UseDisplayFormat(Xrgb8888());
    ConvertMonoPalette(REG_BGP, 0xE4);
    EXPECT_EQ(Machine.ColorMode, 0);
    EXPECT_EQ(Machine.MemoryImage[REG_BCPS], 0x00);
    EXPECT_EQ(BgChannels(0, 0), (Channels{0, 0, 0}));
}

}  // namespace
