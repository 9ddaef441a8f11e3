// The console's drawing rules written out pixel by pixel, for the console
// model's tests: a line of the picture from a Scene, following the rules one
// screen pixel at a time. It shares no code with video/console_renderer.cpp.
//
//   - objects: the first 10 of OAM covering the line (X not looked at); on
//     top, the smaller X then the lower index (monochrome) or the lower index
//     (colour); the top object's opaque pixel, then its priority test;
//   - LCDC bit 0: background and window colour 0 (monochrome), objects over
//     everything (colour);
//   - the window: the Y condition (WY = LY at a line's start, for the frame;
//     the colour console forgets it when LCDC bit 5 goes clear), its own line
//     counter stepping on lines it was drawn, WX 0 a further SCX mod 8 left,
//     WX 166 on the monochrome console the whole next line.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "video/picture_reference.h"

// What the window keeps from line to line.
struct ConsoleWindowTrack {
    bool YCondition = false;
    int Row = 0;
    bool NextLineWhole = false;  // monochrome WX 166 on the line before
    bool LastWindowOn = false;   // LCDC bit 5 on the line before
};

struct ConsoleLinePixels {
    std::array<uint16_t, SCREEN_WIDTH> Colour{};
};

// The line's 15-bit colours; steps the track past the line.
ConsoleLinePixels ConsoleReferenceLine(const Scene& scene, int line, ConsoleWindowTrack& track);

// The whole frame with scene(line) for each line.
template <typename SceneForLine>
std::vector<uint16_t> ConsoleReferenceFrame(SceneForLine sceneForLine) {
    std::vector<uint16_t> picture(SCREEN_WIDTH * SCREEN_HEIGHT);
    ConsoleWindowTrack track;
    for (int line = 0; line < SCREEN_HEIGHT; ++line) {
        ConsoleLinePixels pixels = ConsoleReferenceLine(sceneForLine(line), line, track);
        for (int x = 0; x < SCREEN_WIDTH; ++x) picture[line * SCREEN_WIDTH + x] = pixels.Colour[x];
    }
    return picture;
}
