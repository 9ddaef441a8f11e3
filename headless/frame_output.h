// Picture output of the headless runner: the display formats it can announce,
// a PNG of the presented frame and the text of its hash (output/frame_rgb.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "output/frame_rgb.h"  // FrameToRgb, Fnv1a64, FRAME_WIDTH, FRAME_HEIGHT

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

// Writes the RGB picture as an 8-bit RGB PNG. False and a message on failure.
bool WritePng(const std::string& path, const std::vector<uint8_t>& rgb, std::string& error);

// 16 lower-case hex digits.
std::string HashText(uint64_t hash);

// A frame action (headless_platform.h): keeps a copy of the machine's picture
// (CurrentFrame) when the frame was presented.
void KeepPresentedFrame(bool presented);
// The frame last presented; before any was presented, the machine's picture as
// it is now.
const uint8_t* LastPresentedFrame();
