/*
 * Renders what a scene should look like without using the machine's own drawing, and predicts how
 * each colour survives a display format. A Scene holds two VRAM banks, OAM, the scroll and window
 * registers and ready-made palettes; ReferencePixel reads them directly, always taking background
 * attributes from bank 1. ExpectedDisplayValue gives the packed pixel the frame buffer should
 * hold, and ExpectedRgb8 gives the 8-bit RGB after unpacking. LoadScene copies a Scene into
 * Machine so the machine can draw it. FramePixel, CompareFrame and CompareRow read its frame
 * buffer back against the reference, and BusyScene supplies a fixed, dense scene.
 */
#include "video/picture_reference.h"

#include <cstdio>

#include "core/machine_state.h"
#include "video/pixel_format.h"

// Fields are name, bits per pixel, red, green and blue masks, and pitch. Each pitch is 160 pixels
// times the bytes per pixel, e.g. 160 x 3 = 480 for rgb888.
const std::array<DisplayFormat, 4> DISPLAY_FORMATS = {{
    {"rgb565", 16, 0xF800, 0x07E0, 0x001F, 320},
    {"rgb555", 16, 0x7C00, 0x03E0, 0x001F, 320},
    {"rgb888", 24, 0xFF0000, 0x00FF00, 0x0000FF, 480},
    {"xrgb8888", 32, 0xFF0000, 0x00FF00, 0x0000FF, 640},
}};

// Each character is a colour number 0-3, with the leftmost pixel at bit 7. Bit 0 of the colour
// goes to the row's first byte and bit 1 to its second, so a 3 in column 0 sets 0x80 in both
// bytes.
void Scene::SetTile(uint16_t address, const std::array<std::string, 8>& rows, bool bank1) {
    for (int r = 0; r < 8; ++r) {
        uint8_t low = 0, high = 0;
        for (int j = 0; j < 8; ++j) {
            int colour = rows[r][j] - '0';
            low |= uint8_t((colour & 1) << (7 - j));
            high |= uint8_t(((colour >> 1) & 1) << (7 - j));
        }
        SetVram(uint16_t(address + 2 * r), low, bank1);
        SetVram(uint16_t(address + 2 * r + 1), high, bank1);
    }
}

// Indexes the chosen bank by address - 0x8000, so addresses are expected in 0x8000-0x9FFF.
void Scene::SetVram(uint16_t address, uint8_t value, bool bank1) {
    (bank1 ? Vram1 : Vram0)[address - 0x8000] = value;
}

// Entry index occupies OAM bytes 4 * index to 4 * index + 3, in the order Y, X, tile, attribute.
void Scene::SetObject(int index, uint8_t y, uint8_t x, uint8_t tile, uint8_t attribute) {
    Oam[4 * index] = y;
    Oam[4 * index + 1] = x;
    Oam[4 * index + 2] = tile;
    Oam[4 * index + 3] = attribute;
}

namespace {

// The mask wraps any address into the 8 KB bank, so 0xA000 reads the byte at 0x8000.
uint8_t VramByte(const Scene& scene, unsigned address, bool bank1) {
    return (bank1 ? scene.Vram1 : scene.Vram0)[(address - 0x8000) & 0x1FFF];
}

// Colour number of pixel `column` (0 = left) of row `row` of the 16 bytes at
// `tileAddress`, with the given flips already folded into row and column.
int TilePixel(const Scene& scene, unsigned tileAddress, int row, int column, bool bank1) {
    // Each tile row is two bytes. For column 2 (bit 5), low 0x20 and high 0x00 give colour 1, and
    // both bits set give colour 3.
    uint8_t low = VramByte(scene, tileAddress + 2 * row, bank1);
    uint8_t high = VramByte(scene, tileAddress + 2 * row + 1, bank1);
    int bit = 7 - column;
    return ((high >> bit) & 1) * 2 + ((low >> bit) & 1);
}

struct MapPixel {
    int Colour;   // colour number 0..3
    int Palette;  // background palette
};

// Pixel (px, py) of the 256 x 256 plane drawn by the map at `mapBase`.
MapPixel PlanePixel(const Scene& scene, unsigned mapBase, int px, int py) {
    // The cell's tile number comes from bank 0 and its attribute from the same address in bank 1,
    // whether or not the scene is a colour one. A monochrome scene with a zero bank-1 map
    // therefore gets palette 0, bank 0 and no flips.
    unsigned cell = mapBase + unsigned(py / 8) * 32 + unsigned(px / 8);
    uint8_t tile = VramByte(scene, cell, false);
    uint8_t attribute = VramByte(scene, cell, true);
    // With LCDC bit 0x10 clear, the tile number is signed around 0x9000: tile 0x7F lands at 0x97F0
    // and tile 0x80 at 0x8800.
    unsigned tileAddress = (scene.Lcdc & 0x10) ? 0x8000 + tile * 16u : unsigned(0x9000 + int8_t(tile) * 16);
    int row = py % 8, column = px % 8;
    if (attribute & 0x40) row = 7 - row;
    if (attribute & 0x20) column = 7 - column;
    // Attribute bit 0x08 picks the tile data bank, and bits 0-2 pick the background palette.
    return {TilePixel(scene, tileAddress, row, column, attribute & 0x08), attribute & 7};
}

}  // namespace

// WX counts from 7, so WX 7 starts the window at pixel 0 and WX 166 at pixel 159. A window pixel
// replaces the background and samples the window plane from (0, 0) at the window's top-left
// corner.
uint16_t ReferencePixel(const Scene& scene, int x, int line) {
    // Background, or the window where it covers the pixel.
    MapPixel under = PlanePixel(scene, (scene.Lcdc & 0x08) ? 0x9C00 : 0x9800, (x + scene.Scx) & 255,
                                (line + scene.Scy) & 255);
    int windowLeft = int(scene.Wx) - 7;
    if ((scene.Lcdc & 0x20) && line >= scene.Wy && x >= windowLeft)
        under = PlanePixel(scene, (scene.Lcdc & 0x40) ? 0x9C00 : 0x9800, x - windowLeft, line - scene.Wy);

    // The lowest-numbered object with a shown pixel here wins.
    if (scene.Lcdc & 0x02) {
        // Bit 0x04 sets the height of every object at once.
        int height = (scene.Lcdc & 0x04) ? 16 : 8;
        for (int n = 0; n < 40; ++n) {
            int y = scene.Oam[4 * n], ox = scene.Oam[4 * n + 1], tile = scene.Oam[4 * n + 2];
            int attribute = scene.Oam[4 * n + 3];
            // An object with Y 0, X 0, or X of 168 or more is skipped outright. Y and X count from
            // 16 above and 8 left of the screen, so Y 16, X 8 places an object's corner at the
            // top-left pixel.
            if (y == 0 || ox == 0 || ox >= 168) continue;
            int left = ox - 8, top = y - 16;
            if (x < left || x >= left + 8 || line < top || line >= top + height) continue;
            int row = line - top, column = x - left;
            // Flips are applied over the full height, so a tall, Y-flipped object also swaps its
            // two tiles.
            if (attribute & 0x40) row = height - 1 - row;
            if (attribute & 0x20) column = 7 - column;
            // Clearing the low bit makes rows 8-15 run into the following tile's 16 bytes: tile
            // 0x13 reads 0x8120 to 0x813F.
            if (height == 16) tile &= 0xFE;
            bool bank1 = scene.Colour && (attribute & 0x08);
            // A colour scene uses attribute bits 0-2 as the palette and 0x08 as the bank. A
            // monochrome scene uses bit 4 to choose between the two object palettes.
            int palette = scene.Colour ? (attribute & 7) : ((attribute >> 4) & 1);
            int colour = TilePixel(scene, 0x8000 + tile * 16u, row, column, bank1);
            // Colour 0 is transparent, and an object behind a non-zero background colour is passed
            // over. In both cases the search goes on, so a higher-numbered object can still show
            // here.
            if (colour == 0) continue;
            if ((attribute & 0x80) && under.Colour != 0) continue;
            return scene.ObjColours[palette][colour];
        }
    }
    // When no object pixel is shown, the background or window colour is looked up through its
    // palette.
    return scene.BgColours[under.Palette][under.Colour];
}

std::vector<uint16_t> ReferencePicture(const Scene& scene) {
    // Row-major, indexed y * SCREEN_WIDTH + x.
    std::vector<uint16_t> picture(SCREEN_WIDTH * SCREEN_HEIGHT);
    for (int y = 0; y < SCREEN_HEIGHT; ++y)
        for (int x = 0; x < SCREEN_WIDTH; ++x) picture[y * SCREEN_WIDTH + x] = ReferencePixel(scene, x, y);
    return picture;
}

namespace {

// Two's complement keeps only the lowest set bit: 0x07E0 gives 0x20.
uint32_t LowestBit(uint32_t mask) { return mask & (~mask + 1); }

// Places a 5-bit channel into `mask`: the top bits of channel × 8 that fit.
uint32_t PackChannel(unsigned value5, uint32_t mask) {
    // The width is the mask's set-bit count. Green 31 into rgb565's 0x07E0 (6 bits): 31 * 8 = 248,
    // 248 >> 2 = 62, and times 0x20 that gives 0x7C0. Red 31 into 0xFF0000 gives 0xF80000.
    if (mask == 0) return 0;
    uint32_t width = 0;
    for (uint32_t m = mask; m != 0; m &= m - 1) ++width;
    uint32_t value8 = value5 * 8;
    return (value8 >> (8 - width)) * LowestBit(mask);
}

uint8_t Widen(uint32_t value, uint32_t width) {
    // Repeats the width-bit value until at least 8 bits are filled, then keeps the top 8. Width 5
    // with 31 builds 1023 over 10 bits and gives 255; width 6 with 62 builds 4030 over 12 bits and
    // gives 251. Width 8 returns the value unchanged.
    if (width == 0) return 0;
    uint32_t out = 0, bits = 0;
    while (bits < 8) {
        out = (out << width) | value;
        bits += width;
    }
    return uint8_t(out >> (bits - 8));
}

uint8_t ChannelThroughFormat(unsigned value5, uint32_t mask) {
    // Packs the channel, shifts the field back down and widens it, giving the 8-bit value the
    // unpacked screen shows. Channel 31 gives 255 in a 5-bit field, 251 in rgb565's 6-bit green
    // and 248 in an 8-bit field.
    uint32_t width = 0;
    for (uint32_t m = mask; m != 0; m &= m - 1) ++width;
    if (width == 0) return 0;
    return Widen(PackChannel(value5, mask) / LowestBit(mask), width);
}

}  // namespace

// Bits 0-4 of the colour go to the red mask, bits 5-9 to green and bits 10-14 to blue. White
// (0x7FFF) in rgb565 is 0xF800 | 0x07C0 | 0x001F = 0xFFDF.
uint32_t ExpectedDisplayValue(const DisplayFormat& format, uint16_t colour) {
    return PackChannel(colour & 31, format.RedMask) | PackChannel((colour >> 5) & 31, format.GreenMask) |
           PackChannel((colour >> 10) & 31, format.BlueMask);
}

std::array<uint8_t, 3> ExpectedRgb8(const DisplayFormat& format, uint16_t colour) {
    return {ChannelThroughFormat(colour & 31, format.RedMask),
            ChannelThroughFormat((colour >> 5) & 31, format.GreenMask),
            ChannelThroughFormat((colour >> 10) & 31, format.BlueMask)};
}

// Hands the format to the machine as separate depth, masks and pitch.
void UseDisplayFormat(const DisplayFormat& format) {
    SetDisplayFormat(format.BitsPerPixel, format.RedMask, format.GreenMask, format.BlueMask, format.Pitch);
}

void LoadScene(const Scene& scene) {
    // VRAM is copied into both the memory image and VramBank1 at indices 0x8000 onward, and the
    // 160 OAM bytes go to 0xFE00.
    for (int i = 0; i < 0x2000; ++i) {
        Machine.MemoryImage[0x8000 + i] = scene.Vram0[i];
        Machine.VramBank1[0x8000 + i] = scene.Vram1[i];
    }
    for (int i = 0; i < 160; ++i) Machine.MemoryImage[0xFE00 + i] = scene.Oam[i];
    // Only the five drawing registers are written; the palette registers are left as they were.
    Machine.MemoryImage[REG_LCDC] = scene.Lcdc;
    Machine.MemoryImage[REG_SCY] = scene.Scy;
    Machine.MemoryImage[REG_SCX] = scene.Scx;
    Machine.MemoryImage[REG_WY] = scene.Wy;
    Machine.MemoryImage[REG_WX] = scene.Wx;
    Machine.ColorMode = scene.Colour ? 1 : 0;
    // Palettes bypass the palette registers. Each 15-bit colour is scaled by 8 per channel and
    // stored through ColourToPixel into the machine's tables, four entries per palette, at index 4
    // * palette + colour.
    auto toPixel = [](uint16_t colour) {
        return ColourToPixel(uint8_t((colour & 31) * 8), uint8_t(((colour >> 5) & 31) * 8),
                             uint8_t(((colour >> 10) & 31) * 8));
    };
    for (int p = 0; p < 8; ++p)
        for (int c = 0; c < 4; ++c) {
            Machine.BgPixelValues[4 * p + c] = toPixel(scene.BgColours[p][c]);
            Machine.ObjPixelValues[4 * p + c] = toPixel(scene.ObjColours[p][c]);
        }
}

uint32_t FramePixel(int x, int y) {
    // The row start uses the machine's pitch, not the format's. Bytes are assembled little-endian
    // over BytesPerPixel, so bytes 0x1F then 0xF8 give 0xF81F in a 16-bit format.
    const uint8_t* at = Machine.FrameBuffer + size_t(y) * size_t(Machine.FramePitch) + size_t(x) * Machine.BytesPerPixel;
    uint32_t value = 0;
    for (int i = Machine.BytesPerPixel - 1; i >= 0; --i) value = (value << 8) | at[i];
    return value;
}

// Compares packed values rather than RGB. It lists the first eight differences with their source
// colour and ends with a count; an empty string means every pixel matched.
std::string CompareFrame(const DisplayFormat& format, const std::vector<uint16_t>& expected) {
    std::string report;
    int shown = 0, differing = 0;
    for (int y = 0; y < SCREEN_HEIGHT; ++y)
        for (int x = 0; x < SCREEN_WIDTH; ++x) {
            uint32_t want = ExpectedDisplayValue(format, expected[y * SCREEN_WIDTH + x]);
            uint32_t got = FramePixel(x, y);
            if (want == got) continue;
            ++differing;
            if (shown++ < 8) {
                char line[96];
                std::snprintf(line, sizeof line, "(%d,%d) got %06x want %06x (colour %04x)\n", x, y, got, want,
                              expected[y * SCREEN_WIDTH + x]);
                report += line;
            }
        }
    if (differing) report += std::to_string(differing) + " pixels differ in " + format.Name + "\n";
    return report;
}

// Checks one line against the scene's reference, listing up to four differing pixels before the
// count.
std::string CompareRow(const DisplayFormat& format, const Scene& scene, int line) {
    std::string report;
    int differing = 0;
    for (int x = 0; x < SCREEN_WIDTH; ++x) {
        uint16_t colour = ReferencePixel(scene, x, line);
        uint32_t want = ExpectedDisplayValue(format, colour);
        uint32_t got = FramePixel(x, line);
        if (want == got) continue;
        if (differing++ < 4) {
            char text[96];
            std::snprintf(text, sizeof text, "(%d,%d) got %06x want %06x (colour %04x)\n", x, line, got, want, colour);
            report += text;
        }
    }
    if (differing) report += std::to_string(differing) + " pixels of line " + std::to_string(line) + " differ in " + format.Name + "\n";
    return report;
}

// A fixed seed and a linear congruential step, keeping the top byte of each state, make the scene
// the same on every call. The fill order matters, since the two banks take alternate draws.
Scene BusyScene() {
    Scene scene;
    // Tile data: a fixed pseudo-random fill of both banks (so every tile row
    // of every tile differs), with the maps overwritten below.
    uint32_t state = 0x12345678;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return uint8_t(state >> 24);
    };
    for (int i = 0; i < 0x1800; ++i) {
        scene.Vram0[i] = next();
        scene.Vram1[i] = next();
    }
    // Maps: tile numbers all over the range; attributes left 0 (monochrome).
    for (int i = 0x1800; i < 0x2000; ++i) scene.Vram0[i] = next();
    // The same palette formulas as ColourScene and video_colour.
    for (int p = 0; p < 8; ++p)
        for (int c = 0; c < 4; ++c) {
            scene.BgColours[p][c] = Rgb15(unsigned(p * 4 + c), unsigned(31 - c * 7), unsigned(p * 3 + 1));
            scene.ObjColours[p][c] = Rgb15(unsigned(31 - p), unsigned(c * 9 + 2), unsigned(31 - p * 4 - c));
        }
    return scene;
}
