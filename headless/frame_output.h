// Picture output of the headless runner: the display formats it can announce,
// the presented frame turned into plain 8-bit RGB, a PNG of it and a hash of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int FRAME_WIDTH = 160;
constexpr int FRAME_HEIGHT = 144;

// A display pixel format the runner can present in, as a surface describes it.
struct PixelFormatChoice {
    const char* Name;
    uint32_t BitsPerPixel;
    uint32_t RedMask, GreenMask, BlueMask;
    int32_t Pitch;  // bytes per row: 160 pixels, nothing between rows
};

// rgb565, rgb555, rgb888 (3 bytes per pixel) or xrgb8888; null for any other name.
const PixelFormatChoice* FindPixelFormat(const std::string& name);
// The names, for messages: "rgb565, rgb555, rgb888, xrgb8888".
std::string PixelFormatNames();
// Announces the format to the machine (SetDisplayFormat).
void UsePixelFormat(const PixelFormatChoice& format);

// Widens a channel value of `width` bits to 8 bits by repeating its bits
// below themselves (v << (8 - w) | v >> (2w - 8) for w >= 4, and so on), so
// that 0 stays 0 and the largest value becomes 255. Widths above 8 keep their
// top 8 bits; width 0 gives 0.
uint8_t WidenChannel(uint32_t value, uint32_t width);

// Turns a frame laid out as FrameBuffer is (144 rows of FramePitch bytes, in
// the machine's current display format) into 160 x 144 RGB bytes, row-major,
// red, green, blue for each pixel.
std::vector<uint8_t> FrameToRgb(const uint8_t* frame);

// Writes the RGB picture as an 8-bit RGB PNG. False and a message on failure.
bool WritePng(const std::string& path, const std::vector<uint8_t>& rgb, std::string& error);

// FNV-1a, 64 bits, over the bytes.
uint64_t Fnv1a64(const uint8_t* data, size_t size);
// 16 lower-case hex digits.
std::string HashText(uint64_t hash);

// A frame action (headless_platform.h): keeps a copy of FrameBuffer when the
// frame was presented.
void KeepPresentedFrame(bool presented);
// The frame last presented; before any was presented, FrameBuffer as it is now.
const uint8_t* LastPresentedFrame();
