// The headless runner's picture output: channel widening, conversion of a
// frame in each display format to 8-bit RGB, the hash and the PNG file.
#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/machine_state.h"
#include "headless/frame_output.h"
#include "support/test_support.h"
#include "video/picture_reference.h"
#include "video/pixel_format.h"

namespace {

// The cases expect the value's bits repeated from the top until 8 bits are filled: 16 in 5 bits is
// 10000, which becomes 10000100 = 0x84, and 5 in 3 bits becomes 10110110 = 0xB6. Wider channels
// keep their top 8 bits (0x200 in 10 bits gives 0x80), 8 bits pass through unchanged, and width 0
// gives 0.
TEST(FrameOutputTest, WidensChannelsToTheFullRange) {
    struct Case {
        uint32_t Value, Width;
        uint8_t Expected;
    };
    const Case cases[] = {
        {0, 5, 0x00},    {31, 5, 0xFF},  {16, 5, 0x84},  {1, 5, 0x08},  {63, 6, 0xFF}, {62, 6, 0xFB},
        {32, 6, 0x82},   {0xF8, 8, 0xF8}, {0xAB, 8, 0xAB}, {1, 1, 0xFF}, {2, 2, 0xAA},  {5, 3, 0xB6},
        {0x3FF, 10, 0xFF}, {0x200, 10, 0x80}, {7, 0, 0x00},
    };
    for (const Case& c : cases) EXPECT_EQ(WidenChannel(c.Value, c.Width), c.Expected) << c.Value << "/" << c.Width;
}

// Each test display format must be found by its name with the same depth and masks, and with a
// pitch that holds at least one 160-pixel row. An unknown name or an empty one gives null.
TEST(FrameOutputTest, KnowsTheFourFormats) {
    for (const DisplayFormat& format : DISPLAY_FORMATS) {
        const PixelFormatChoice* choice = FindPixelFormat(format.Name);
        ASSERT_NE(choice, nullptr) << format.Name;
        EXPECT_EQ(choice->BitsPerPixel, format.BitsPerPixel);
        EXPECT_EQ(choice->RedMask, format.RedMask);
        EXPECT_EQ(choice->GreenMask, format.GreenMask);
        EXPECT_EQ(choice->BlueMask, format.BlueMask);
        EXPECT_GE(choice->Pitch, int32_t(160 * format.BitsPerPixel / 8));
    }
    EXPECT_EQ(FindPixelFormat("bgr565"), nullptr);
    EXPECT_EQ(FindPixelFormat(""), nullptr);
    EXPECT_EQ(PixelFormatNames(), "rgb565, rgb555, rgb888, xrgb8888");
}

// Every colour stored by the pixel store rule comes back as the colour's
// channels widened from the format's precision.
TEST(FrameOutputTest, ConvertsFramesInEveryFormat) {
    for (const DisplayFormat& format : DISPLAY_FORMATS) {
        FreshMachine();
        UseDisplayFormat(format);
        std::vector<uint16_t> colours(160 * 144);
        // Multiplying the index and shifting spreads neighbouring pixels over different colours,
        // and the mask keeps each colour within 15 bits.
        for (size_t i = 0; i < colours.size(); ++i) colours[i] = uint16_t((i * 2654435761u) >> 7) & 0x7FFF;
        for (int y = 0; y < 144; ++y)
            for (int x = 0; x < 160; ++x)
                StorePixel(Machine.FrameBuffer + y * format.Pitch + x * (format.BitsPerPixel / 8),
                           ExpectedDisplayValue(format, colours[y * 160 + x]), int(format.BitsPerPixel / 8));
        // The result is expected to be packed RGB with three bytes per pixel, row after row and no
        // padding, so pixel i sits at 3 * i.
        std::vector<uint8_t> rgb = FrameToRgb(Machine.FrameBuffer);
        ASSERT_EQ(rgb.size(), 160u * 144u * 3u);
        // Mismatches are counted rather than asserted one by one, so a broken format reports a
        // single failure instead of 23040.
        int wrong = 0;
        for (size_t i = 0; i < colours.size(); ++i) {
            std::array<uint8_t, 3> want = ExpectedRgb8(format, colours[i]);
            if (rgb[3 * i] != want[0] || rgb[3 * i + 1] != want[1] || rgb[3 * i + 2] != want[2]) ++wrong;
        }
        EXPECT_EQ(wrong, 0) << format.Name;
    }
}

TEST(FrameOutputTest, HashIsFnv1a64InHex) {
    const std::string empty, a = "a", foobar = "foobar";
    // An empty input must hash to the FNV-1a 64-bit offset basis. HashText always gives 16
    // lowercase hex digits, with leading zeros kept.
    EXPECT_EQ(HashText(Fnv1a64(nullptr, 0)), "cbf29ce484222325");
    EXPECT_EQ(HashText(Fnv1a64(reinterpret_cast<const uint8_t*>(a.data()), a.size())), "af63dc4c8601ec8c");
    EXPECT_EQ(HashText(Fnv1a64(reinterpret_cast<const uint8_t*>(foobar.data()), foobar.size())), "85944171f73967e8");
    EXPECT_EQ(HashText(0x0123456789ABCDEFull), "0123456789abcdef");
    EXPECT_EQ(HashText(1), "0000000000000001");
}

TEST(FrameOutputTest, WritesAnRgbPngThatReadsBack) {
    std::vector<uint8_t> rgb(160 * 144 * 3);
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = uint8_t(i * 7 + (i >> 9));
    std::string path = TempDir() + "/picture.png";
    std::string error;
    ASSERT_TRUE(WritePng(path, rgb, error)) << error;
    // The picture is read back with libpng's simplified API, asking for RGB, so the bytes can be
    // compared exactly with what was written.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
    EXPECT_EQ(image.width, 160u);
    EXPECT_EQ(image.height, 144u);
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> back(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, back.data(), 0, nullptr));
    EXPECT_EQ(back, rgb);

    // When the file cannot be created, the call returns false and the error text names the file.
    EXPECT_FALSE(WritePng(TempDir() + "/no/such/folder/x.png", rgb, error));
    EXPECT_NE(error.find("x.png"), std::string::npos);
}

// The kept copy is the frame as presented, not what later lines drew over it.
TEST(FrameOutputTest, KeepsTheLastPresentedFrame) {
    FreshMachine();
    UseDisplayFormat(DISPLAY_FORMATS[3]);
    Machine.FrameBuffer[5] = 0x11;
    // After these writes the kept copy holds 0x22. The 0x11 was never kept, and the 0x33 came
    // after the copy was taken.
    KeepPresentedFrame(false);  // an LCD-off frame keeps nothing
    Machine.FrameBuffer[5] = 0x22;
    KeepPresentedFrame(true);
    Machine.FrameBuffer[5] = 0x33;
    EXPECT_EQ(LastPresentedFrame()[5], 0x22);
}

}  // namespace
