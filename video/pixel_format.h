// The tile decode table and the display pixel format.
#pragma once

#include <cstdint>

void BuildTileDecodeTable();
uint32_t CountTrailingZeros(uint32_t mask);
uint32_t CountSetBits(uint32_t mask);
uint32_t ColourToPixel(uint8_t red8, uint8_t green8, uint8_t blue8);

// Derives BytesPerPixel, the channel shifts and widths and FramePitch from a
// surface description. The presenter calls it once, before the first reset.
void SetDisplayFormat(uint32_t bitsPerPixel, uint32_t redMask, uint32_t greenMask, uint32_t blueMask,
                      int32_t pitch);

// Stores the display value `value` at `target` by the pixel store rule and
// returns the number of bytes it advanced.
inline int StorePixel(uint8_t* target, uint32_t value, int bytesPerPixel) {
    switch (bytesPerPixel) {
    case 2:
        target[0] = uint8_t(value);
        target[1] = uint8_t(value >> 8);
        return 2;
    case 3:
        target[0] = uint8_t(value);
        target[1] = uint8_t(value >> 8);
        target[2] = uint8_t(value >> 16);
        return 3;
    case 4:
        target[0] = uint8_t(value);
        target[1] = uint8_t(value >> 8);
        target[2] = uint8_t(value >> 16);
        target[3] = uint8_t(value >> 24);
        return 4;
    default:
        return 0;
    }
}
