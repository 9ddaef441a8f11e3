#include "headless/frame_output.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/machine_state.h"
#include "video/pixel_format.h"

namespace {

const PixelFormatChoice PIXEL_FORMATS[] = {
    {"rgb565", 16, 0xF800, 0x07E0, 0x001F, 320},
    {"rgb555", 16, 0x7C00, 0x03E0, 0x001F, 320},
    {"rgb888", 24, 0xFF0000, 0x00FF00, 0x0000FF, 480},
    {"xrgb8888", 32, 0xFF0000, 0x00FF00, 0x0000FF, 640},
};

// The copy of the last presented frame; empty until one was presented.
std::vector<uint8_t> PresentedFrame;

uint8_t ChannelOf(uint32_t pixel, int32_t shift, int32_t width) {
    if (width <= 0) return 0;
    uint32_t mask = width >= 32 ? 0xFFFFFFFFu : (1u << width) - 1;
    uint32_t value = shift >= 32 ? 0 : (pixel >> shift) & mask;
    return WidenChannel(value, uint32_t(width));
}

}  // namespace

const PixelFormatChoice* FindPixelFormat(const std::string& name) {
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
    SetDisplayFormat(format.BitsPerPixel, format.RedMask, format.GreenMask, format.BlueMask, format.Pitch);
}

uint8_t WidenChannel(uint32_t value, uint32_t width) {
    if (width == 0) return 0;
    if (width >= 8) return uint8_t(value >> (width - 8));
    // Repeat the bits until at least 8 are there, then keep the top 8.
    uint32_t bits = 0, out = 0;
    while (bits < 8) {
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
            for (int i = bytesPerPixel - 1; i >= 0; --i) pixel = (pixel << 8) | row[x * bytesPerPixel + i];
            *out++ = ChannelOf(pixel, Machine.RedShift, Machine.RedWidth);
            *out++ = ChannelOf(pixel, Machine.GreenShift, Machine.GreenWidth);
            *out++ = ChannelOf(pixel, Machine.BlueShift, Machine.BlueWidth);
        }
    }
    return rgb;
}

bool WritePng(const std::string& path, const std::vector<uint8_t>& rgb, std::string& error) {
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
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    if (std::fclose(file) != 0) ok = false;
    if (!ok) error = "writing the screenshot \"" + path + "\" failed";
    return ok;
}

uint64_t Fnv1a64(const uint8_t* data, size_t size) {
    uint64_t hash = 0xCBF29CE484222325ull;
    for (size_t i = 0; i < size; ++i) {
        hash ^= data[i];
        hash *= 0x100000001B3ull;
    }
    return hash;
}

std::string HashText(uint64_t hash) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

void KeepPresentedFrame(bool presented) {
    if (!presented) return;
    PresentedFrame.resize(FRAME_BUFFER_SIZE);
    // Only the 144 rows the presenter shows; the rest of the copy stays as it was.
    size_t bytes = Machine.FramePitch > 0 ? size_t(Machine.FramePitch) * FRAME_HEIGHT : 0;
    std::memcpy(PresentedFrame.data(), Machine.FrameBuffer, std::min(bytes, FRAME_BUFFER_SIZE));
}

const uint8_t* LastPresentedFrame() { return PresentedFrame.empty() ? Machine.FrameBuffer : PresentedFrame.data(); }
