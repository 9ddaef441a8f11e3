// The tile decode table, the mask arithmetic, colour-to-pixel conversion and
// the pixel store rule.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "core/machine_state.h"
#include "support/test_support.h"
#include "video/picture_reference.h"
#include "video/pixel_format.h"

namespace {

class TileDecodeTableTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        FreshMachine();
        BuildTileDecodeTable();
    }
};

struct EntryCase {
    uint16_t Index;
    std::array<uint8_t, 16> Bytes;
};

TEST_F(TileDecodeTableTest, NamedEntriesHoldTheirColourNumbers) {
    const EntryCase cases[] = {
        {0x0000, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {0xFFFF, {3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3}},
        // leftmost pixel in normal order, rightmost in mirrored order
        {0x0080, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
        {0x8000, {2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2}},
        {0x0001, {0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0}},
        // high plane 0x01, low plane 0xFE: normal pixels 0..6 are 1, pixel 7 is 2
        {0x01FE, {1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 1}},
        // both planes on the same bit, and a mix of all four numbers
        {0x0F33, {0, 3, 0, 3, 1, 2, 1, 2, 2, 1, 2, 1, 3, 0, 3, 0}},
    };
    for (const EntryCase& c : cases)
        for (int b = 0; b < 16; ++b)
            EXPECT_EQ(Machine.TileDecodeTable[c.Index][b], c.Bytes[b]) << "entry " << std::hex << c.Index << " byte " << b;
}

// Every entry against the layout rule: byte 2j is plane bit 7 - j, byte 2j + 1
// is plane bit j, with bit 1 of the number from the high (second) byte.
TEST_F(TileDecodeTableTest, EveryEntryFollowsTheInterleavedLayout) {
    int wrong = 0;
    for (uint32_t index = 0; index < 65536; ++index) {
        uint32_t low = index & 0xFF, high = index >> 8;
        for (int j = 0; j < 8; ++j) {
            auto number = [&](int bit) { return uint8_t((((high >> bit) & 1) << 1) | ((low >> bit) & 1)); };
            if (Machine.TileDecodeTable[index][2 * j] != number(7 - j)) ++wrong;
            if (Machine.TileDecodeTable[index][2 * j + 1] != number(j)) ++wrong;
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST(MaskArithmeticTest, TrailingZerosAndSetBits) {
    struct Case {
        uint32_t Mask, TrailingZeros, SetBits;
    };
    const Case cases[] = {
        {0x00000000, 0, 0},  {0x00000001, 0, 1},  {0x80000000, 31, 1}, {0xFFFFFFFF, 0, 32},
        {0x0000F800, 11, 5}, {0x000007E0, 5, 6},  {0x0000001F, 0, 5},  {0x00007C00, 10, 5},
        {0x00FF0000, 16, 8}, {0x0000FF00, 8, 8},  {0xFF000000, 24, 8}, {0x00000A00, 9, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CountTrailingZeros(c.Mask), c.TrailingZeros) << std::hex << c.Mask;
        EXPECT_EQ(CountSetBits(c.Mask), c.SetBits) << std::hex << c.Mask;
    }
}

TEST(DisplayFormatTest, DerivesSizeShiftsWidthsAndPitch) {
    FreshMachine();
    SetDisplayFormat(16, 0xF800, 0x07E0, 0x001F, 336);
    EXPECT_EQ(Machine.BytesPerPixel, 2);
    EXPECT_EQ(Machine.RedShift, 11);
    EXPECT_EQ(Machine.GreenShift, 5);
    EXPECT_EQ(Machine.BlueShift, 0);
    EXPECT_EQ(Machine.RedWidth, 5);
    EXPECT_EQ(Machine.GreenWidth, 6);
    EXPECT_EQ(Machine.BlueWidth, 5);
    EXPECT_EQ(Machine.FramePitch, 336);

    SetDisplayFormat(24, 0x0000FF, 0x00FF00, 0xFF0000, 480);  // blue on top
    EXPECT_EQ(Machine.BytesPerPixel, 3);
    EXPECT_EQ(Machine.RedShift, 0);
    EXPECT_EQ(Machine.BlueShift, 16);
    EXPECT_EQ(Machine.BlueWidth, 8);

    SetDisplayFormat(32, 0xFF0000, 0x00FF00, 0x0000FF, 640);
    EXPECT_EQ(Machine.BytesPerPixel, 4);
    EXPECT_EQ(Machine.FramePitch, 640);
}

// The four monochrome shades in three formats (channels are the 5-bit value × 8).
TEST(ColourToPixelTest, ShadesInCommonFormats) {
    struct Case {
        uint16_t Colour;
        uint32_t Rgb565, Rgb555, Rgb888;
    };
    const Case cases[] = {
        {0x7FFF, 0xFFDF, 0x7FFF, 0xF8F8F8},
        {0x4210, 0x8410, 0x4210, 0x808080},
        {0x2108, 0x4208, 0x2108, 0x404040},
        {0x0000, 0x0000, 0x0000, 0x000000},
    };
    FreshMachine();
    for (const Case& c : cases) {
        uint8_t r = uint8_t((c.Colour & 31) * 8), g = uint8_t(((c.Colour >> 5) & 31) * 8),
                b = uint8_t(((c.Colour >> 10) & 31) * 8);
        SetDisplayFormat(16, 0xF800, 0x07E0, 0x001F, 320);
        EXPECT_EQ(ColourToPixel(r, g, b), c.Rgb565) << std::hex << c.Colour;
        SetDisplayFormat(16, 0x7C00, 0x03E0, 0x001F, 320);
        EXPECT_EQ(ColourToPixel(r, g, b), c.Rgb555) << std::hex << c.Colour;
        SetDisplayFormat(24, 0xFF0000, 0x00FF00, 0x0000FF, 480);
        EXPECT_EQ(ColourToPixel(r, g, b), c.Rgb888) << std::hex << c.Colour;
        SetDisplayFormat(32, 0xFF0000, 0x00FF00, 0x0000FF, 640);
        EXPECT_EQ(ColourToPixel(r, g, b), c.Rgb888) << std::hex << c.Colour;
    }
}

TEST(ColourToPixelTest, ChannelsKeepTheirTopBitsAtTheirShifts) {
    FreshMachine();
    SetDisplayFormat(16, 0xF800, 0x07E0, 0x001F, 320);
    EXPECT_EQ(ColourToPixel(0xF8, 0, 0), 0xF800u);
    EXPECT_EQ(ColourToPixel(0, 0xF8, 0), 0x07C0u);  // 6-bit green: a 0 below the five bits
    EXPECT_EQ(ColourToPixel(0, 0, 0xF8), 0x001Fu);
    EXPECT_EQ(ColourToPixel(0x08, 0x08, 0x08), 0x0841u);
    SetDisplayFormat(32, 0x000000FF, 0x0000FF00, 0x00FF0000, 640);  // red lowest
    EXPECT_EQ(ColourToPixel(0xF8, 0x10, 0x08), 0x000810F8u);
}

TEST(ColourToPixelTest, MissingChannelContributesNothing) {
    FreshMachine();
    SetDisplayFormat(16, 0xF800, 0x0000, 0x001F, 320);
    EXPECT_EQ(Machine.GreenShift, 0);
    EXPECT_EQ(Machine.GreenWidth, 0);
    EXPECT_EQ(ColourToPixel(0xF8, 0xF8, 0xF8), 0xF81Fu);
}

TEST(PixelStoreTest, StoresLowBytesFirstAndAdvancesBySize) {
    struct Case {
        int BytesPerPixel;
        std::vector<uint8_t> Stored;  // bytes written from the start of a 0x55-filled buffer
    };
    const Case cases[] = {
        {2, {0xEF, 0xCD, 0x55, 0x55, 0x55}},
        {3, {0xEF, 0xCD, 0xAB, 0x55, 0x55}},
        {4, {0xEF, 0xCD, 0xAB, 0x00, 0x55}},
        {1, {0x55, 0x55, 0x55, 0x55, 0x55}},
        {5, {0x55, 0x55, 0x55, 0x55, 0x55}},
        {0, {0x55, 0x55, 0x55, 0x55, 0x55}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> buffer(5, 0x55);
        int advance = StorePixel(buffer.data(), 0x00ABCDEF, c.BytesPerPixel);
        EXPECT_EQ(advance, (c.BytesPerPixel >= 2 && c.BytesPerPixel <= 4) ? c.BytesPerPixel : 0);
        EXPECT_EQ(buffer, c.Stored) << "size " << c.BytesPerPixel;
    }
}

// The test's own packing of colours agrees with the conversion for every
// format the tests draw in (the picture tests rely on it).
TEST(ColourToPixelTest, AgreesWithEveryTestFormat) {
    FreshMachine();
    for (const DisplayFormat& format : DISPLAY_FORMATS) {
        UseDisplayFormat(format);
        for (uint32_t colour = 0; colour < 0x8000; colour += 0x123) {
            uint32_t value = ColourToPixel(uint8_t((colour & 31) * 8), uint8_t(((colour >> 5) & 31) * 8),
                                           uint8_t(((colour >> 10) & 31) * 8));
            ASSERT_EQ(value, ExpectedDisplayValue(format, uint16_t(colour))) << format.Name << " " << colour;
        }
    }
}

}  // namespace
