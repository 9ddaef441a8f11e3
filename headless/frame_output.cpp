/*
 * Supplies the headless runner's picture output. It looks up the display pixel format chosen by
 * name and announces it to the machine, writes an RGB buffer of exactly one frame as a PNG through
 * libpng, and formats a 64-bit hash as hex. As a frame action, KeepPresentedFrame copies the
 * machine's picture whenever a frame was presented. LastPresentedFrame then hands out that copy,
 * or the live picture if no copy exists yet.
 */
#include "headless/frame_output.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "door/machine_door.h"

namespace {

// Each pitch is 160 pixels times the bytes per pixel: 2 × 160 = 320, 3 × 160 = 480 and 4 × 160 =
// 640.
const PixelFormatChoice PIXEL_FORMATS[] = {
    {"rgb565", 16, 0xF800, 0x07E0, 0x001F, 320},
    {"rgb555", 16, 0x7C00, 0x03E0, 0x001F, 320},
    {"rgb888", 24, 0xFF0000, 0x00FF00, 0x0000FF, 480},
    {"xrgb8888", 32, 0xFF0000, 0x00FF00, 0x0000FF, 640},
};

// The copy of the last presented frame; empty until one was presented.
std::vector<uint8_t> PresentedFrame;

}  // namespace

const PixelFormatChoice* FindPixelFormat(const std::string& name) {
    // Names are matched exactly, so case matters.
    for (const PixelFormatChoice& format : PIXEL_FORMATS)
        if (name == format.Name) return &format;
    return nullptr;
}

std::string PixelFormatNames() {
    std::string names;
    for (const PixelFormatChoice& format : PIXEL_FORMATS) {
        if (!names.empty()) names += ", ";
        names += format.Name;
    }
    return names;
}

void UsePixelFormat(const PixelFormatChoice& format) {
    SetFramePixelFormat(format.BitsPerPixel, format.RedMask, format.GreenMask, format.BlueMask, format.Pitch);
}

bool WritePng(const std::string& path, const std::vector<uint8_t>& rgb, std::string& error) {
    // Three bytes per pixel for every pixel of the frame; a buffer of any other length is refused
    // before a file is created.
    if (rgb.size() != size_t(FRAME_WIDTH) * FRAME_HEIGHT * 3) {
        error = "the picture has the wrong size";
        return false;
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        error = "cannot write the screenshot to \"" + path + "\"";
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // When creating either libpng structure fails, no write is attempted, but the file is still
    // closed below.
    bool ok = png && info;
    // libpng reports its errors by jumping back here.
    if (ok && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_set_IHDR(png, info, FRAME_WIDTH, FRAME_HEIGHT, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < FRAME_HEIGHT; ++y)
            png_write_row(png, const_cast<png_bytep>(rgb.data() + size_t(y) * FRAME_WIDTH * 3));
        png_write_end(png, nullptr);
    } else {
        ok = false;
    }
    // Null is passed for a structure that was never created, so the call only frees what exists.
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    if (std::fclose(file) != 0) ok = false;
    if (!ok) error = "writing the screenshot \"" + path + "\" failed";
    return ok;
}

std::string HashText(uint64_t hash) {
    // Sixteen hex digits and the terminating NUL.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

void KeepPresentedFrame(bool presented) {
    if (!presented) return;
    FrameView frame = CurrentFrame();
    // The copy is sized to the frame's full capacity, so a frame format with a larger pitch still
    // fits.
    PresentedFrame.resize(frame.Capacity);
    // Only the 144 rows the presenter shows; the rest of the copy stays as it was.
    std::memcpy(PresentedFrame.data(), frame.Pixels, FrameBytes());
}

// A non-empty copy means at least one frame was presented (or was kept by the runner directly).
const uint8_t* LastPresentedFrame() { return PresentedFrame.empty() ? CurrentFrame().Pixels : PresentedFrame.data(); }
