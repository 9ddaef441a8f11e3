/*
 * Computes the expected colours of one screen line from a Scene snapshot. The background or window
 * pixel is taken from the tile maps first, then the first opaque object on the line is drawn over
 * it unless priority hides it. ConsoleWindowTrack carries the window's state from line to line, so
 * lines must be computed in order from the top with the same track.
 */
#include "video/console_picture_reference.h"

#include <algorithm>

namespace {

uint8_t Vram(const Scene& scene, unsigned address, bool bank1) {
    // The offset is masked to 8 KB, so any address wraps into the chosen bank.
    return (bank1 ? scene.Vram1 : scene.Vram0)[(address - 0x8000) & 0x1FFF];
}

// Colour number of pixel `column` of row `row` of the tile at `tileAddress`.
int TileColour(const Scene& scene, unsigned tileAddress, int row, int column, bool bank1) {
    uint8_t low = Vram(scene, tileAddress + 2 * row, bank1);
    uint8_t high = Vram(scene, tileAddress + 2 * row + 1, bank1);
    // Bit 7 is the leftmost pixel and the second byte supplies bit 1: with low and high both 0x80,
    // column 0 gives 3.
    return ((high >> (7 - column)) & 1) * 2 + ((low >> (7 - column)) & 1);
}

struct PlanePixel {
    int Colour;
    int Palette;
    bool Priority;  // the map attribute's bit 7
};

// Pixel (px, py) of the 256 x 256 plane of the map at mapBase.
PlanePixel Plane(const Scene& scene, unsigned mapBase, int px, int py) {
    px &= 255;
    py &= 255;
    unsigned cell = mapBase + unsigned(py / 8) * 32 + unsigned(px / 8);
    uint8_t tile = Vram(scene, cell, false);
    uint8_t attribute = scene.Colour ? Vram(scene, cell, true) : 0;
    // With LCDC bit 4 set, tiles are numbered from 0x8000; otherwise they are signed from 0x9000,
    // so tile 0xFF sits at 0x8FF0.
    unsigned address = (scene.Lcdc & 0x10) ? 0x8000u + tile * 16u : unsigned(0x9000 + int8_t(tile) * 16);
    int row = py % 8, column = px % 8;
    if (attribute & 0x40) row = 7 - row;
    if (attribute & 0x20) column = 7 - column;
    return {TileColour(scene, address, row, column, attribute & 0x08), attribute & 7, (attribute & 0x80) != 0};
}

}  // namespace

ConsoleLinePixels ConsoleReferenceLine(const Scene& scene, int line, ConsoleWindowTrack& track) {
    ConsoleLinePixels out;
    bool windowOn = scene.Lcdc & 0x20;
    // In the colour model, turning the window off clears the Y condition, so WY must match a line
    // again before it shows.
    if (scene.Colour && track.LastWindowOn && !windowOn) track.YCondition = false;
    track.LastWindowOn = windowOn;
    if (scene.Wy == line) track.YCondition = true;

    // Where window pixel 0 is on this line, if the window is drawn.
    bool window = false;
    int windowLeft = 0;
    if (windowOn && track.YCondition) {
        if (track.NextLineWhole) {
            window = true;
            windowLeft = 0;
        } else if (scene.Wx <= 166 && !(scene.Wx == 166 && !scene.Colour)) {
            window = true;
            // WX 7 puts window pixel 0 at x 0. WX 0 moves it further left by SCX & 7: with SCX 3
            // it starts at -10.
            windowLeft = scene.Wx - 7 - (scene.Wx == 0 ? (scene.Scx & 7) : 0);
        }
    }

    // The line's objects: the first ten covering it, in OAM order.
    int height = (scene.Lcdc & 0x04) ? 16 : 8;
    std::vector<int> objects;
    // Only the Y range is tested, so objects at any X still use up the ten slots.
    for (int n = 0; n < 40 && objects.size() < 10; ++n) {
        int top = scene.Oam[4 * n] - 16;
        if (line >= top && line < top + height) objects.push_back(n);
    }
    // Without colour, objects are ordered by X, and stable_sort keeps OAM order among equal X; the
    // colour model keeps OAM order.
    if (!scene.Colour)
        std::stable_sort(objects.begin(), objects.end(),
                         [&](int a, int b) { return scene.Oam[4 * a + 1] < scene.Oam[4 * b + 1]; });

    for (int x = 0; x < SCREEN_WIDTH; ++x) {
        PlanePixel under = Plane(scene, (scene.Lcdc & 0x08) ? 0x9C00 : 0x9800, x + scene.Scx, line + scene.Scy);
        if (window && x >= windowLeft)
            under = Plane(scene, (scene.Lcdc & 0x40) ? 0x9C00 : 0x9800, x - windowLeft, track.Row);
        // With LCDC bit 0 off and no colour, the pixel becomes colour 0, so no object can be
        // hidden behind it.
        if (!scene.Colour && !(scene.Lcdc & 0x01)) under = {0, 0, false};
        uint16_t colour = scene.BgColours[under.Palette][under.Colour];

        if (scene.Lcdc & 0x02) {
            for (int n : objects) {
                int left = scene.Oam[4 * n + 1] - 8, top = scene.Oam[4 * n] - 16;
                if (x < left || x >= left + 8) continue;
                int tile = scene.Oam[4 * n + 2], attribute = scene.Oam[4 * n + 3];
                int row = line - top, column = x - left;
                if (attribute & 0x40) row = height - 1 - row;
                if (attribute & 0x20) column = 7 - column;
                // In 8x16 mode bit 0 is ignored; rows 8 to 15 reach the second tile through the 2
                // * row offset.
                if (height == 16) tile &= 0xFE;
                bool bank1 = scene.Colour && (attribute & 0x08);
                int objColour = TileColour(scene, 0x8000u + tile * 16u, row, column, bank1);
                if (objColour == 0) continue;  // transparent: the next object may show
                // The top object found; only now its priority against the background.
                bool hidden = scene.Colour ? under.Colour != 0 && (scene.Lcdc & 0x01) && ((attribute & 0x80) || under.Priority)
                                           : under.Colour != 0 && (attribute & 0x80);
                int palette = scene.Colour ? (attribute & 7) : ((attribute >> 4) & 1);
                if (!hidden) colour = scene.ObjColours[palette][objColour];
                // The search stops at the first opaque object even when it is hidden, so a hidden
                // object still keeps lower objects from showing.
                break;
            }
        }
        out.Colour[x] = colour;
    }

    if (window) ++track.Row;
    // Without colour, WX 166 draws nothing on this line but makes the whole next line window from
    // x 0.
    track.NextLineWhole = !scene.Colour && windowOn && track.YCondition && scene.Wx == 166;
    return out;
}
