// Frame blending: each pixel shown as the average of the current frame and
// the previous one, in the display format, as the handheld's slow screen
// mixed objects that a game flickers on alternate frames. A display option of
// the hosts; the machine and its FrameBuffer never see it.
#pragma once

#include <cstdint>

// Writes the channel-wise average (rounded down) of `current` and `previous`,
// frames laid out as FrameBuffer in the machine's display format, to
// `target`, which may be either of them. Only the 160 pixels of each row are
// written.
void BlendFrames(const uint8_t* current, const uint8_t* previous, uint8_t* target);
