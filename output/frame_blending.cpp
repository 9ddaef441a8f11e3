// Frame blending, a pixel at a time in the display format: the average of two
// values is their common bits plus half of the bits that differ, with each
// channel's lowest differing bit dropped so that nothing shifts into the
// channel below.
#include "output/frame_blending.h"

#include "core/machine_state.h"
#include "video/pixel_access.h"

namespace {

constexpr int FRAME_WIDTH = 160;
constexpr int FRAME_HEIGHT = 144;

uint32_t ChannelMask(int32_t shift, int32_t width) {
    if (width <= 0 || shift < 0 || shift > 31) return 0;
    uint32_t bits = width >= 32 ? ~0u : (1u << width) - 1;
    return bits << shift;
}

uint32_t LowestBit(uint32_t mask) { return mask & (~mask + 1); }

template <int Bytes>
void BlendRows(const uint8_t* current, const uint8_t* previous, uint8_t* target, int32_t pitch) {
    uint32_t red = ChannelMask(Machine.RedShift, Machine.RedWidth);
    uint32_t green = ChannelMask(Machine.GreenShift, Machine.GreenWidth);
    uint32_t blue = ChannelMask(Machine.BlueShift, Machine.BlueWidth);
    uint32_t channels = red | green | blue;
    uint32_t halves = ~(LowestBit(red) | LowestBit(green) | LowestBit(blue));
    for (int y = 0; y < FRAME_HEIGHT; ++y) {
        size_t row = size_t(y) * size_t(pitch);
        for (int x = 0; x < FRAME_WIDTH * Bytes; x += Bytes) {
            uint32_t a = LoadPixelOf<Bytes>(current + row + x);
            uint32_t b = LoadPixelOf<Bytes>(previous + row + x);
            StorePixelOf<Bytes>(target + row + x, ((a & b) + (((a ^ b) & halves) >> 1)) & channels);
        }
    }
}

}  // namespace

void BlendFrames(const uint8_t* current, const uint8_t* previous, uint8_t* target) {
    int32_t pitch = Machine.FramePitch;
    int32_t bytes = Machine.BytesPerPixel;
    if (bytes < 2 || bytes > 4 || pitch < FRAME_WIDTH * bytes) return;  // not a format the renderer draws
    switch (bytes) {
    case 2: BlendRows<2>(current, previous, target, pitch); break;
    case 3: BlendRows<3>(current, previous, target, pitch); break;
    default: BlendRows<4>(current, previous, target, pitch); break;
    }
}
