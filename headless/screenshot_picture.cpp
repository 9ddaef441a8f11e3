/*
 * Keeps the last two presented frames and builds the screenshot from the final one: colours
 * corrected on request, then blended with the frame before it only when both kept frames match the
 * frame size and were kept at the current picture restart count.
 */
#include "headless/screenshot_picture.h"

#include <cstring>
#include <utility>

#include "door/machine_door.h"
#include "output/colour_correction.h"
#include "output/frame_blending.h"

namespace {

struct KeptFrame {
    std::vector<uint8_t> Pixels;  // empty until a frame was kept
    uint32_t Restarts = 0;
};
KeptFrame Kept[2];  // [0] the frame presented last, [1] the one before it

}  // namespace

void KeepFramesForBlending(bool presented) {
    if (!presented) return;
    // The swap moves the previous newest frame into the older slot and reuses the oldest buffer
    // for the new copy.
    std::swap(Kept[0], Kept[1]);
    Kept[0].Pixels.assign(CurrentFrame().Pixels, CurrentFrame().Pixels + FrameBytes());
    Kept[0].Restarts = PictureRestarts();
}

std::vector<uint8_t> ScreenshotFrame(const uint8_t* last, bool correct, bool blend) {
    size_t bytes = FrameBytes();
    std::vector<uint8_t> picture(last, last + bytes);
    uint32_t now = PictureRestarts();
    // A restart after either kept frame changes `now`, so the shot comes back unblended.
    bool follows = !Kept[1].Pixels.empty() && Kept[0].Pixels.size() == bytes && Kept[1].Pixels.size() == bytes &&
                   Kept[0].Restarts == now && Kept[1].Restarts == now;
    if (correct) CorrectFrame(picture.data(), picture.data());
    if (!blend || !follows) return picture;
    std::vector<uint8_t> before = Kept[1].Pixels;
    if (correct) CorrectFrame(before.data(), before.data());
    BlendFrames(picture.data(), before.data(), picture.data());
    return picture;
}
