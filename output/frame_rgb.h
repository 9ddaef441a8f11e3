// A frame as plain 8-bit RGB, whatever display format it was drawn in, and a
// hash of it: what the headless runner's --frame-hash prints and what an
// input recording ends with, so that the two can be compared.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr int FRAME_WIDTH = 160;
constexpr int FRAME_HEIGHT = 144;

// Widens a channel value of `width` bits to 8 bits by repeating its bits
// below themselves (v << (8 - w) | v >> (2w - 8) for w >= 4, and so on), so
// that 0 stays 0 and the largest value becomes 255. Widths above 8 keep their
// top 8 bits; width 0 gives 0.
uint8_t WidenChannel(uint32_t value, uint32_t width);

// Turns a frame laid out as FrameBuffer is (144 rows of FramePitch bytes, in
// the machine's current display format) into 160 x 144 RGB bytes, row-major,
// red, green, blue for each pixel.
std::vector<uint8_t> FrameToRgb(const uint8_t* frame);

// FNV-1a, 64 bits, over the bytes.
uint64_t Fnv1a64(const uint8_t* data, size_t size);

// The hash of a frame's RGB picture (FrameToRgb, then Fnv1a64).
uint64_t FrameHash(const uint8_t* frame);
