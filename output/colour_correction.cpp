// Colour correction. The model of the colour handheld's screen is the integer
// channel-mixing matrix published in the article "Color Emulation"
// (https://byuu.net/video/color-emulation, its Game Boy Color section). Its
// rows sum to 32, so a grey stays grey, and the clamp at 960 makes full
// intensity a light grey: the screen was unlit and its filters unsaturated.
#include "output/colour_correction.h"

#include "core/machine_state.h"
#include "video/pixel_access.h"
#include "video/pixel_format.h"

namespace {

constexpr int COLOURS = 32768;
constexpr int FRAME_WIDTH = 160;
constexpr int FRAME_HEIGHT = 144;

CorrectedColour Model(uint32_t r, uint32_t g, uint32_t b) {
    uint32_t red = 26 * r + 4 * g + 2 * b;
    uint32_t green = 24 * g + 8 * b;
    uint32_t blue = 6 * r + 4 * g + 22 * b;
    auto to8 = [](uint32_t sum) { return uint8_t((sum < 960 ? sum : 960) >> 2); };
    return {to8(red), to8(green), to8(blue)};
}

// The model for every 15-bit colour, made once (a thread-safe static).
struct ModelTable {
    CorrectedColour Entries[COLOURS];
    ModelTable() {
        for (uint32_t colour = 0; colour < COLOURS; ++colour)
            Entries[colour] = Model(colour & 0x1F, (colour >> 5) & 0x1F, (colour >> 10) & 0x1F);
    }
};

const ModelTable& Corrections() {
    static const ModelTable table;
    return table;
}

// A channel of the display format, as SetDisplayFormat derived it.
struct Channel {
    int32_t Shift = 0, Width = 0;
    bool operator==(const Channel& other) const { return Shift == other.Shift && Width == other.Width; }
    // The machine's 5-bit value of this channel in `pixel` (its top bits).
    uint32_t FiveBits(uint32_t pixel) const {
        if (Width <= 0 || Shift < 0 || Shift > 31) return 0;
        uint32_t bits = (pixel >> Shift) & (Width >= 32 ? ~0u : (1u << Width) - 1);
        return Width >= 5 ? bits >> (Width - 5) : bits << (5 - Width);
    }
};

// The corrected display pixel of every 15-bit colour, for the display format
// it was made for; made again only if the format differs (it never changes
// while a program runs).
struct PixelTable {
    int32_t Bytes = 0;
    Channel Red, Green, Blue;
    uint32_t Pixels[COLOURS];
};
PixelTable Display;

void PrepareDisplayTable() {
    Channel red{Machine.RedShift, Machine.RedWidth};
    Channel green{Machine.GreenShift, Machine.GreenWidth};
    Channel blue{Machine.BlueShift, Machine.BlueWidth};
    if (Display.Bytes == Machine.BytesPerPixel && Display.Red == red && Display.Green == green && Display.Blue == blue)
        return;
    const ModelTable& model = Corrections();
    for (int colour = 0; colour < COLOURS; ++colour) {
        CorrectedColour c = model.Entries[colour];
        Display.Pixels[colour] = ColourToPixel(c.Red, c.Green, c.Blue);
    }
    Display.Bytes = Machine.BytesPerPixel;
    Display.Red = red;
    Display.Green = green;
    Display.Blue = blue;
}

// Every format the presenters offer keeps at least 5 bits a channel: then a
// channel's five bits are one shift and mask away. `Wide` says so.
template <int Bytes, bool Wide>
void CorrectRows(const uint8_t* source, uint8_t* target, int32_t pitch) {
    const Channel red = Display.Red, green = Display.Green, blue = Display.Blue;
    const int rs = red.Shift + red.Width - 5, gs = green.Shift + green.Width - 5, bs = blue.Shift + blue.Width - 5;
    const uint32_t* pixels = Display.Pixels;
    for (int y = 0; y < FRAME_HEIGHT; ++y) {
        const uint8_t* in = source + size_t(y) * size_t(pitch);
        uint8_t* out = target + size_t(y) * size_t(pitch);
        for (int x = 0; x < FRAME_WIDTH; ++x, in += Bytes, out += Bytes) {
            uint32_t pixel = LoadPixelOf<Bytes>(in);
            uint32_t colour;
            if constexpr (Wide)
                colour = (pixel >> rs & 31) | (pixel >> gs & 31) << 5 | (pixel >> bs & 31) << 10;
            else
                colour = red.FiveBits(pixel) | green.FiveBits(pixel) << 5 | blue.FiveBits(pixel) << 10;
            StorePixelOf<Bytes>(out, pixels[colour]);
        }
    }
}

template <int Bytes>
void CorrectRows(const uint8_t* source, uint8_t* target, int32_t pitch) {
    auto wide = [](const Channel& c) { return c.Width >= 5 && c.Shift >= 0 && c.Shift + c.Width <= 32; };
    if (wide(Display.Red) && wide(Display.Green) && wide(Display.Blue))
        CorrectRows<Bytes, true>(source, target, pitch);
    else
        CorrectRows<Bytes, false>(source, target, pitch);
}

}  // namespace

CorrectedColour CorrectColour(uint16_t colour) { return Corrections().Entries[colour & 0x7FFF]; }

void CorrectFrame(const uint8_t* source, uint8_t* target) {
    int32_t pitch = Machine.FramePitch;
    int32_t bytes = Machine.BytesPerPixel;
    if (bytes < 2 || bytes > 4 || pitch < FRAME_WIDTH * bytes) return;  // not a format the renderer draws
    PrepareDisplayTable();
    switch (bytes) {
    case 2: CorrectRows<2>(source, target, pitch); break;
    case 3: CorrectRows<3>(source, target, pitch); break;
    default: CorrectRows<4>(source, target, pitch); break;
    }
}
