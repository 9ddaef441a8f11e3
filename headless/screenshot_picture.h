// The picture --screenshot writes when the picture options are asked for
// (--colour-correction, --frame-blending): the last presented frame as the
// desktop program would show it. --frame-hash never sees them.
#pragma once

#include <cstdint>
#include <vector>

// A frame action (headless_platform.h) for --frame-blending: keeps the last
// two presented frames and the front door's picture restart count at each.
void KeepFramesForBlending(bool presented);

// `last` (the frame last presented, laid out as the machine's picture) with
// its colours corrected if `correct`, then averaged with the frame before it if `blend`
// and the picture did not restart in between (nor after it: a state loaded
// after the last frame shows as it is).
std::vector<uint8_t> ScreenshotFrame(const uint8_t* last, bool correct, bool blend);
