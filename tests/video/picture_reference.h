// A plain description of what the LCD should show, and a deliberately simple
// pixel-by-pixel reference that turns it into the expected picture. The
// reference follows the drawing rules directly for one screen pixel at a time
// (background at (x + SCX, line + SCY), the window from WX - 7, objects in OAM
// order), so it shares no code or structure with the column-based renderer.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

constexpr int SCREEN_WIDTH = 160;
constexpr int SCREEN_HEIGHT = 144;

// A display pixel format as a presenter would announce it.
struct DisplayFormat {
    const char* Name;
    uint32_t BitsPerPixel;
    uint32_t RedMask, GreenMask, BlueMask;
    int32_t Pitch;
};

// rgb565, rgb555, rgb888 (3 bytes per pixel) and xrgb8888.
extern const std::array<DisplayFormat, 4> DISPLAY_FORMATS;

// A 15-bit colour from 5-bit channels.
constexpr uint16_t Rgb15(unsigned red, unsigned green, unsigned blue) {
    return uint16_t((red & 31) | ((green & 31) << 5) | ((blue & 31) << 10));
}

// The monochrome shades as 15-bit colours (white, light grey, dark grey, black).
constexpr uint16_t SHADE_COLOURS[4] = {0x7FFF, 0x4210, 0x2108, 0x0000};

struct Scene {
    std::array<uint8_t, 0x2000> Vram0{};  // 0x8000-0x9FFF, bank 0
    std::array<uint8_t, 0x2000> Vram1{};  // 0x8000-0x9FFF, bank 1 (colour machine)
    std::array<uint8_t, 160> Oam{};
    uint8_t Lcdc = 0x91;
    uint8_t Scy = 0, Scx = 0, Wy = 0, Wx = 0;
    bool Colour = false;                 // the colour machine's object attribute rules
    uint16_t BgColours[8][4] = {};       // 15-bit colours per palette and colour number
    uint16_t ObjColours[8][4] = {};

    // Tile data from eight rows of eight characters '0'..'3' (colour numbers,
    // left to right) at `address` (0x8000-0x97F0) in bank 0 or 1.
    void SetTile(uint16_t address, const std::array<std::string, 8>& rows, bool bank1 = false);
    // One byte of VRAM (bank 0 or 1).
    void SetVram(uint16_t address, uint8_t value, bool bank1 = false);
    void SetObject(int index, uint8_t y, uint8_t x, uint8_t tile, uint8_t attribute);
};

// The expected 15-bit colour of screen pixel (x, line).
uint16_t ReferencePixel(const Scene& scene, int x, int line);
// The whole expected picture, row-major.
std::vector<uint16_t> ReferencePicture(const Scene& scene);

// The display format's value of a 15-bit colour, built from the channel masks:
// each 5-bit channel, as the 8-bit value channel × 8, keeps its top bits.
uint32_t ExpectedDisplayValue(const DisplayFormat& format, uint16_t colour);

// The 8-bit RGB a 15-bit colour becomes after a trip through the format:
// channel precision cut to the format's width, then widened again by bit
// replication.
std::array<uint8_t, 3> ExpectedRgb8(const DisplayFormat& format, uint16_t colour);

// Announces the format to the machine (SetDisplayFormat).
void UseDisplayFormat(const DisplayFormat& format);

// Copies the scene's VRAM, OAM and registers into Machine and sets the
// palettes' pixel values for the current display format.
void LoadScene(const Scene& scene);

// The display value of FrameBuffer pixel (x, y) in the current format.
uint32_t FramePixel(int x, int y);

// Describes the first few pixels where the frame differs from the expected
// picture (empty when they agree).
std::string CompareFrame(const DisplayFormat& format, const std::vector<uint16_t>& expected);
// The same for one row of the frame against the scene's reference.
std::string CompareRow(const DisplayFormat& format, const Scene& scene, int line);

// A scene with every map cell of both maps, every tile of both banks and every
// palette colour distinct enough that a wrong offset, row, bank, palette or
// flip shows as a wrong pixel. Objects are all off (Y = 0).
Scene BusyScene();
