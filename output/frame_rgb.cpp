/*
 * Turns a frame in any display format into plain 8-bit RGB and hashes it, so frames drawn in
 * different formats hash alike. FrameToRgb assembles each pixel from its bytes, ChannelOf masks
 * one channel out using Machine's shift and width, and WidenChannel scales it to 8 bits; FrameHash
 * runs Fnv1a64 over the resulting bytes.
 */
#include "output/frame_rgb.h"

#include "core/machine_state.h"

namespace {

uint8_t ChannelOf(uint32_t pixel, int32_t shift, int32_t width) {
    if (width <= 0) return 0;
    uint32_t mask = width >= 32 ? 0xFFFFFFFFu : (1u << width) - 1;
    // A shift of 32 or more would be undefined in C++, so that channel reads as 0.
    uint32_t value = shift >= 32 ? 0 : (pixel >> shift) & mask;
    return WidenChannel(value, uint32_t(width));
}

}  // namespace

uint8_t WidenChannel(uint32_t value, uint32_t width) {
    if (width == 0) return 0;
    if (width >= 8) return uint8_t(value >> (width - 8));
    // Repeat the bits until at least 8 are there, then keep the top 8.
    uint32_t bits = 0, out = 0;
    while (bits < 8) {
        // For width 5, value 16 (10000b) becomes 1000010000b after two passes (10 bits), and
        // dropping 2 bits gives 132; value 31 gives 255.
        out = (out << width) | value;
        bits += width;
    }
    return uint8_t(out >> (bits - 8));
}

std::vector<uint8_t> FrameToRgb(const uint8_t* frame) {
    std::vector<uint8_t> rgb(size_t(FRAME_WIDTH) * FRAME_HEIGHT * 3);
    int32_t bytesPerPixel = Machine.BytesPerPixel;
    int32_t pitch = Machine.FramePitch;
    // A format the renderer cannot draw in leaves the picture black.
    if (bytesPerPixel < 1 || bytesPerPixel > 4 || pitch < FRAME_WIDTH * bytesPerPixel ||
        size_t(pitch) * FRAME_HEIGHT > FRAME_BUFFER_SIZE)
        return rgb;
    uint8_t* out = rgb.data();
    for (int y = 0; y < FRAME_HEIGHT; ++y) {
        const uint8_t* row = frame + size_t(y) * size_t(pitch);
        for (int x = 0; x < FRAME_WIDTH; ++x) {
            // Pixels are stored least significant byte first.
            uint32_t pixel = 0;
            // Starting from the highest byte leaves byte 0 lowest: bytes 0x34, 0x12 give 0x1234.
            for (int i = bytesPerPixel - 1; i >= 0; --i) pixel = (pixel << 8) | row[x * bytesPerPixel + i];
            *out++ = ChannelOf(pixel, Machine.RedShift, Machine.RedWidth);
            *out++ = ChannelOf(pixel, Machine.GreenShift, Machine.GreenWidth);
            *out++ = ChannelOf(pixel, Machine.BlueShift, Machine.BlueWidth);
        }
    }
    return rgb;
}

uint64_t Fnv1a64(const uint8_t* data, size_t size) {
    uint64_t hash = 0xCBF29CE484222325ull;
    for (size_t i = 0; i < size; ++i) {
        // XOR before multiplying is what makes this FNV-1a rather than FNV-1.
        hash ^= data[i];
        hash *= 0x100000001B3ull;
    }
    return hash;
}

uint64_t FrameHash(const uint8_t* frame) {
    std::vector<uint8_t> rgb = FrameToRgb(frame);
    return Fnv1a64(rgb.data(), rgb.size());
}
