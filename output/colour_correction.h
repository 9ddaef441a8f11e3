// Colour correction: the colours the colour handheld's own screen showed for
// the 15-bit colours the machine produces, and a frame turned into them in the
// display format. A display option of the hosts; the machine and its
// FrameBuffer never see it.
#pragma once

#include <cstdint>

// A corrected colour, 8 bits a channel (0 to 240: the screen's white is a
// light grey).
struct CorrectedColour {
    uint8_t Red, Green, Blue;
};

// The corrected colour of the 15-bit colour `colour` (bits 0-4 red, 5-9
// green, 10-14 blue; bit 15 is ignored). The table behind it is made once,
// at the first call.
CorrectedColour CorrectColour(uint16_t colour);

// Writes `source`, a frame laid out as FrameBuffer (144 rows of FramePitch
// bytes in the machine's display format), to `target` in the same layout with
// every pixel's colour corrected. Each channel's top five bits are the
// machine's colour, so the display format loses nothing the model needs. Only
// the 160 pixels of each row are written. One thread at a time.
void CorrectFrame(const uint8_t* source, uint8_t* target);
