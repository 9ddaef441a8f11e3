// The picture options of the hosts: colour correction by the screen model
// (R = 26r + 4g + 2b, G = 24g + 8b, B = 6r + 4g + 22b, each clamped to 960 and
// shifted right by 2) and frame blending, in every display format.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "core/machine_state.h"
#include "headless/frame_output.h"
#include "output/colour_correction.h"
#include "output/frame_blending.h"
#include "support/screen_model.h"
#include "video/pixel_format.h"

namespace {

struct NamedColour {
    const char* Name;
    int R, G, B;  // 5 bits each
};

const NamedColour COLOURS[] = {
    {"black", 0, 0, 0}, {"white", 31, 31, 31}, {"red", 31, 0, 0},
    {"green", 0, 31, 0}, {"blue", 0, 0, 31},   {"mid grey", 16, 16, 16},
};

const char* const FORMATS[] = {"rgb565", "rgb555", "rgb888", "xrgb8888"};

uint32_t LoadPixel(const uint8_t* frame, int index) {
    const uint8_t* p = frame + index * Machine.BytesPerPixel;
    uint32_t value = 0;
    for (int i = Machine.BytesPerPixel - 1; i >= 0; --i) value = (value << 8) | p[i];
    return value;
}

void StoreAt(uint8_t* frame, int index, uint32_t value) {
    StorePixel(frame + index * Machine.BytesPerPixel, value, Machine.BytesPerPixel);
}

// A channel of a display value, as the format keeps it.
int ChannelOf(uint32_t pixel, int32_t shift, int32_t width) { return int((pixel >> shift) & ((1u << width) - 1)); }

// An 8-bit value as the format keeps it: its top `width` bits.
int Kept(int value8, int32_t width) { return value8 >> (8 - width); }

}  // namespace

TEST(ColourCorrection, TheTableFollowsTheScreenModel) {
    for (const NamedColour& c : COLOURS) {
        CorrectedColour got = CorrectColour(uint16_t(c.R | c.G << 5 | c.B << 10));
        Rgb want = Corrected(c.R, c.G, c.B);
        EXPECT_EQ(got.Red, want.Red) << c.Name;
        EXPECT_EQ(got.Green, want.Green) << c.Name;
        EXPECT_EQ(got.Blue, want.Blue) << c.Name;
    }
    // The model's own consequences: greys stay grey at 8v up to the clamp,
    // white is a light grey, and nothing is brighter than it.
    for (int v = 0; v < 32; ++v) {
        CorrectedColour grey = CorrectColour(uint16_t(v | v << 5 | v << 10));
        int want = v <= 30 ? 8 * v : 240;
        EXPECT_EQ(grey.Red, want) << v;
        EXPECT_EQ(grey.Green, want) << v;
        EXPECT_EQ(grey.Blue, want) << v;
    }
    for (uint32_t colour = 0; colour < 65536; ++colour) {
        CorrectedColour c = CorrectColour(uint16_t(colour));
        ASSERT_LE(std::max({c.Red, c.Green, c.Blue}), 240) << colour;
    }
    EXPECT_EQ(CorrectColour(0xFFFF).Red, CorrectColour(0x7FFF).Red);  // bit 15 is not a colour bit
}

TEST(ColourCorrection, EveryDisplayFormatShowsTheCorrectedColours) {
    for (const char* name : FORMATS) {
        SCOPED_TRACE(name);
        UsePixelFormat(*FindPixelFormat(name));
        std::vector<uint8_t> source(size_t(Machine.FramePitch) * 144), target(source.size(), 0xAB);
        int count = int(std::size(COLOURS));
        for (int i = 0; i < 160 * 144; ++i) {
            const NamedColour& c = COLOURS[i % count];
            StoreAt(source.data() + (i / 160) * Machine.FramePitch, i % 160,
                    ColourToPixel(uint8_t(c.R << 3), uint8_t(c.G << 3), uint8_t(c.B << 3)));
        }
        CorrectFrame(source.data(), target.data());
        for (int i = 0; i < 160 * 144; ++i) {
            const NamedColour& c = COLOURS[i % count];
            Rgb want = Corrected(c.R, c.G, c.B);
            uint32_t got = LoadPixel(target.data() + (i / 160) * Machine.FramePitch, i % 160);
            ASSERT_EQ(ChannelOf(got, Machine.RedShift, Machine.RedWidth), Kept(want.Red, Machine.RedWidth)) << c.Name;
            ASSERT_EQ(ChannelOf(got, Machine.GreenShift, Machine.GreenWidth), Kept(want.Green, Machine.GreenWidth))
                << c.Name;
            ASSERT_EQ(ChannelOf(got, Machine.BlueShift, Machine.BlueWidth), Kept(want.Blue, Machine.BlueWidth)) << c.Name;
        }
    }
}

// Two frames in, each channel's average (rounded down) out, in every format;
// the pairs reach each channel's lowest and highest bits, where a carry or a
// borrow between channels would show.
TEST(FrameBlending, TwoFramesGiveTheirAverage) {
    const Rgb pairs[][2] = {
        {{0, 0, 0}, {255, 255, 255}},   {{255, 255, 255}, {255, 255, 255}}, {{200, 16, 8}, {100, 40, 248}},
        {{8, 8, 8}, {0, 0, 0}},         {{248, 0, 248}, {0, 252, 8}},       {{128, 128, 128}, {120, 136, 8}},
    };
    for (const char* name : FORMATS) {
        SCOPED_TRACE(name);
        UsePixelFormat(*FindPixelFormat(name));
        size_t bytes = size_t(Machine.FramePitch) * 144;
        std::vector<uint8_t> current(bytes), previous(bytes), target(bytes);
        int count = int(std::size(pairs));
        auto pixelOf = [](const Rgb& c) { return ColourToPixel(uint8_t(c.Red), uint8_t(c.Green), uint8_t(c.Blue)); };
        for (int i = 0; i < 160 * 144; ++i) {
            size_t row = size_t(i / 160) * Machine.FramePitch;
            StoreAt(current.data() + row, i % 160, pixelOf(pairs[i % count][0]));
            StoreAt(previous.data() + row, i % 160, pixelOf(pairs[i % count][1]));
        }
        BlendFrames(current.data(), previous.data(), target.data());
        for (int i = 0; i < 160 * 144; ++i) {
            size_t row = size_t(i / 160) * Machine.FramePitch;
            const Rgb& a = pairs[i % count][0];
            const Rgb& b = pairs[i % count][1];
            uint32_t got = LoadPixel(target.data() + row, i % 160);
            int32_t rw = Machine.RedWidth, gw = Machine.GreenWidth, bw = Machine.BlueWidth;
            ASSERT_EQ(ChannelOf(got, Machine.RedShift, rw), (Kept(a.Red, rw) + Kept(b.Red, rw)) / 2) << i % count;
            ASSERT_EQ(ChannelOf(got, Machine.GreenShift, gw), (Kept(a.Green, gw) + Kept(b.Green, gw)) / 2) << i % count;
            ASSERT_EQ(ChannelOf(got, Machine.BlueShift, bw), (Kept(a.Blue, bw) + Kept(b.Blue, bw)) / 2) << i % count;
            ASSERT_EQ(got & ~(((1u << rw) - 1) << Machine.RedShift | ((1u << gw) - 1) << Machine.GreenShift |
                              ((1u << bw) - 1) << Machine.BlueShift),
                      0u);
        }
        // In place, as the hosts may blend.
        BlendFrames(current.data(), previous.data(), current.data());
        EXPECT_EQ(current, target);
    }
}
