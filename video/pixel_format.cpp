// The tile decode table and the display pixel format. Both are prepared once at
// start-up so that the renderer never decodes bit planes or converts colours
// while it draws.
#include "video/pixel_format.h"

#include "core/machine_state.h"

void BuildTileDecodeTable() {
    for (uint32_t index = 0; index < 65536; ++index) {
        uint32_t low = index & 0xFF;
        uint32_t high = index >> 8;
        uint8_t* entry = Machine.TileDecodeTable[index];
        // Bit k of both planes is pixel 7 - k in normal order and pixel k in
        // mirrored order; the two orders interleave so that one base index
        // serves both (byte 2j normal, byte 2j + 1 mirrored).
        for (uint32_t k = 0; k < 8; ++k) {
            uint8_t colour = uint8_t((((high >> k) & 1) << 1) | ((low >> k) & 1));
            entry[14 - 2 * k] = colour;
            entry[2 * k + 1] = colour;
        }
    }
}

uint32_t CountTrailingZeros(uint32_t mask) {
    if (mask == 0) return 0;
    uint32_t count = 0;
    while ((mask & 1) == 0) {
        mask >>= 1;
        ++count;
    }
    return count;
}

uint32_t CountSetBits(uint32_t mask) {
    uint32_t count = 0;
    for (; mask != 0; mask &= mask - 1) ++count;
    return count;
}

namespace {

// Keeps the top `width` bits of an 8-bit channel value, placed at `shift`.
// Wider channels than 8 bits are not a display format we draw in; they get the
// 8 bits at the top of the channel rather than an undefined shift.
uint32_t PlaceChannel(uint8_t value8, int32_t width, int32_t shift) {
    if (width <= 0 || shift < 0 || shift > 31) return 0;
    uint32_t bits = width <= 8 ? uint32_t(value8) >> (8 - width) : uint32_t(value8) << (width - 8);
    return bits << shift;
}

}  // namespace

uint32_t ColourToPixel(uint8_t red8, uint8_t green8, uint8_t blue8) {
    return PlaceChannel(red8, Machine.RedWidth, Machine.RedShift) |
           PlaceChannel(green8, Machine.GreenWidth, Machine.GreenShift) |
           PlaceChannel(blue8, Machine.BlueWidth, Machine.BlueShift);
}

void SetDisplayFormat(uint32_t bitsPerPixel, uint32_t redMask, uint32_t greenMask, uint32_t blueMask,
                      int32_t pitch) {
    Machine.BytesPerPixel = int32_t(bitsPerPixel >> 3);
    Machine.RedShift = int32_t(CountTrailingZeros(redMask));
    Machine.GreenShift = int32_t(CountTrailingZeros(greenMask));
    Machine.BlueShift = int32_t(CountTrailingZeros(blueMask));
    Machine.RedWidth = int32_t(CountSetBits(redMask));
    Machine.GreenWidth = int32_t(CountSetBits(greenMask));
    Machine.BlueWidth = int32_t(CountSetBits(blueMask));
    Machine.FramePitch = pitch;
}
