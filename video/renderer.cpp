// The scanline renderer. The background of a line is drawn in 8-pixel tile
// columns while the line is in pixel transfer, so mid-line register changes
// affect the columns drawn after them; the rest of the line (missing columns,
// window, objects) is drawn when HBlank starts, and the line is then copied
// into FrameBuffer in one block.
//
// Lines are built in the display's pixel format. The drawing loops are
// instantiated per pixel size so that the store of each pixel is a fixed
// sequence of byte writes.
#include "video/renderer.h"

#include <algorithm>
#include <cstring>

#include "core/machine_state.h"
#include "core/state_stream.h"
#include "video/pixel_format.h"

namespace {

// Bytes in front of background pixel 0 of LineBuffer / ColourNumberLine. They
// take the window and object pixels that lie left of the screen (x down to -7).
constexpr size_t LINE_MARGIN = 100;

constexpr uint16_t OAM_BASE = 0xFE00;
constexpr int OAM_ENTRIES = 40;
constexpr int LAST_LINE = 143;
constexpr int LAST_COLUMN = 21;
constexpr int WINDOW_COLUMNS = 32;

// LCDC bits the renderer reads.
constexpr uint8_t LCDC_OBJ_ON = 0x02;
constexpr uint8_t LCDC_OBJ_TALL = 0x04;
constexpr uint8_t LCDC_BG_MAP_HIGH = 0x08;
constexpr uint8_t LCDC_TILES_UNSIGNED = 0x10;
constexpr uint8_t LCDC_WINDOW_ON = 0x20;
constexpr uint8_t LCDC_WINDOW_MAP_HIGH = 0x40;

// Attribute bits shared by map entries and objects.
constexpr uint8_t ATTR_PALETTE = 0x07;
constexpr uint8_t ATTR_BANK1 = 0x08;
constexpr uint8_t ATTR_MONO_PALETTE = 0x10;
constexpr uint8_t ATTR_MIRROR_X = 0x20;
constexpr uint8_t ATTR_MIRROR_Y = 0x40;
constexpr uint8_t ATTR_BEHIND_BG = 0x80;

// Address of row `row` of a background or window tile, by LCDC bit 4:
// unsigned from 0x8000, or signed around 0x9000 (tiles 0x80-0xFF at 0x8800).
uint16_t MapTileRowAddress(uint8_t tile, uint8_t attribute, unsigned row, uint8_t lcdc) {
    uint16_t base = (lcdc & LCDC_TILES_UNSIGNED) ? uint16_t(0x8000 + tile * 16)
                                                 : uint16_t(0x9000 + int8_t(tile) * 16);
    if (attribute & ATTR_MIRROR_Y) row = 7 - row;
    return uint16_t(base + 2 * row);
}

// The decoded colour numbers of the tile row at `address`: pixel j (left to
// right, mirroring already chosen) is at byte 2j of the result.
const uint8_t* DecodedRow(uint16_t address, uint8_t attribute) {
    const uint8_t* bank = (attribute & ATTR_BANK1) ? Machine.VramBank1 : Machine.MemoryImage;
    uint8_t low = bank[address];
    uint8_t high = bank[uint16_t(address + 1)];
    return &Machine.TileDecodeTable[high * 256 + low][(attribute & ATTR_MIRROR_X) ? 1 : 0];
}

// Stores the eight pixels of a decoded row: colour numbers into `colours`
// (first byte of each pixel's slot) and display values into `pixels`.
template <int BPP>
void DrawTileRow(const uint8_t* decoded, const uint32_t* values, uint8_t* pixels, uint8_t* colours) {
    for (int j = 0; j < 8; ++j) {
        uint8_t colour = decoded[2 * j];
        colours[j * BPP] = colour;
        StorePixel(pixels + j * BPP, values[colour], BPP);
    }
}

template <int BPP>
void DrawBackgroundColumn(unsigned line, unsigned column) {
    const uint8_t* io = Machine.MemoryImage;
    uint8_t lcdc = io[REG_LCDC];
    unsigned y = (line + io[REG_SCY]) & 0xFF;
    unsigned mapColumn = ((io[REG_SCX] >> 3) + column) & 31;
    uint16_t mapAddress = uint16_t(((lcdc & LCDC_BG_MAP_HIGH) ? 0x9C00 : 0x9800) + (y >> 3) * 32 + mapColumn);
    uint8_t tile = Machine.MemoryImage[mapAddress];
    uint8_t attribute = Machine.VramBank1[mapAddress];
    const uint8_t* decoded = DecodedRow(MapTileRowAddress(tile, attribute, y & 7, lcdc), attribute);
    size_t at = LINE_MARGIN + column * 8 * BPP;
    DrawTileRow<BPP>(decoded, &Machine.BgPixelValues[(attribute & ATTR_PALETTE) * 4], Machine.LineBuffer + at,
                     Machine.ColourNumberLine + at);
}

// The window has no line counter of its own: its row is simply line - WY.
template <int BPP>
void DrawWindow(unsigned line, uint8_t lcdc, unsigned fineScroll) {
    const uint8_t* io = Machine.MemoryImage;
    unsigned windowLine = line - io[REG_WY];
    uint16_t rowBase = uint16_t(((lcdc & LCDC_WINDOW_MAP_HIGH) ? 0x9C00 : 0x9800) + (windowLine >> 3) * 32);
    for (int k = 0; k < WINDOW_COLUMNS; ++k) {
        uint16_t mapAddress = uint16_t(rowBase + k);
        uint8_t tile = Machine.MemoryImage[mapAddress];
        uint8_t attribute = Machine.VramBank1[mapAddress];
        const uint8_t* decoded = DecodedRow(MapTileRowAddress(tile, attribute, windowLine & 7, lcdc), attribute);
        size_t at = size_t(k) * 8 * BPP;
        DrawTileRow<BPP>(decoded, &Machine.BgPixelValues[(attribute & ATTR_PALETTE) * 4], Machine.WindowLine + at,
                         Machine.WindowColourLine + at);
    }
    // Window pixel 0 lands on screen pixel WX - 7; WX below 7 puts its first
    // pixels into the margin, so the target never starts before byte 72.
    int wx = int(io[REG_WX]) - 7;
    if (wx >= 160) return;
    size_t bytes = size_t(160 - wx) * BPP;
    size_t at = LINE_MARGIN + size_t(wx + int(fineScroll)) * BPP;
    std::memcpy(Machine.LineBuffer + at, Machine.WindowLine, bytes);
    std::memcpy(Machine.ColourNumberLine + at, Machine.WindowColourLine, bytes);
}

template <int BPP>
void DrawObject(const uint8_t* entry, unsigned line, int height, unsigned fineScroll) {
    uint8_t y = entry[0];
    uint8_t x = entry[1];
    uint8_t tile = entry[2];
    uint8_t attribute = entry[3];
    // The monochrome machine knows only palettes 0 and 1 (bit 4) and bank 0.
    if (Machine.ColorMode != 1) attribute = uint8_t((attribute & 0xF0) | ((attribute & ATTR_MONO_PALETTE) ? 1 : 0));
    if (x == 0 || y == 0 || x >= 168) return;
    int sx = int(x) - 8;
    int sy = int(y) - 16;
    if (sy > int(line) || int(line) - sy >= height) return;
    int row = int(line) - sy;
    if (attribute & ATTR_MIRROR_Y) row = height - 1 - row;
    unsigned firstTile = height == 16 ? (tile & 0xFE) : tile;
    const uint8_t* decoded = DecodedRow(uint16_t(0x8000 + firstTile * 16 + 2 * row), attribute);
    const uint32_t* values = &Machine.ObjPixelValues[(attribute & ATTR_PALETTE) * 4];
    size_t at = LINE_MARGIN + size_t(sx + int(fineScroll)) * BPP;  // sx >= -7: never before byte 72
    uint8_t* pixels = Machine.LineBuffer + at;
    const uint8_t* under = Machine.ColourNumberLine + at;
    bool behind = (attribute & ATTR_BEHIND_BG) != 0;
    for (int j = 0; j < 8; ++j) {
        uint8_t colour = decoded[2 * j];
        if (colour == 0 || (behind && under[j * BPP] != 0)) continue;
        StorePixel(pixels + j * BPP, values[colour], BPP);
    }
}

// Entries are drawn from 39 down to 0, so a lower entry covers a higher one
// wherever both have a pixel. There is no limit of objects per line.
template <int BPP>
void DrawObjects(unsigned line, uint8_t lcdc, unsigned fineScroll) {
    int height = (lcdc & LCDC_OBJ_TALL) ? 16 : 8;
    for (int n = OAM_ENTRIES - 1; n >= 0; --n)
        DrawObject<BPP>(&Machine.MemoryImage[OAM_BASE + 4 * n], line, height, fineScroll);
}

// Copies FramePitch / 4 words of the line, starting at screen pixel 0, to the
// line's row of FrameBuffer. The clamp only matters for a pitch too large for
// the buffers, which no display format we set up has.
void CopyLineOut(unsigned line, unsigned fineScroll, int bytesPerPixel) {
    if (Machine.FramePitch <= 0) return;
    size_t bytes = size_t(Machine.FramePitch / 4) * 4;
    size_t from = LINE_MARGIN + fineScroll * size_t(bytesPerPixel);
    size_t to = size_t(line) * size_t(Machine.FramePitch);
    if (to >= FRAME_BUFFER_SIZE) return;
    bytes = std::min({bytes, FRAME_BUFFER_SIZE - to, LINE_BUFFER_SIZE - from});
    std::memcpy(Machine.FrameBuffer + to, Machine.LineBuffer + from, bytes);
}

template <int BPP>
void CompleteLine(unsigned line) {
    const uint8_t* io = Machine.MemoryImage;
    uint8_t lcdc = io[REG_LCDC];
    unsigned fineScroll = io[REG_SCX] & 7;
    if ((lcdc & LCDC_WINDOW_ON) && io[REG_WY] <= line) DrawWindow<BPP>(line, lcdc, fineScroll);
    if (lcdc & LCDC_OBJ_ON) DrawObjects<BPP>(line, lcdc, fineScroll);
    CopyLineOut(line, fineScroll, BPP);
}

}  // namespace

// Lines are drawn for pixels of 2, 3 or 4 bytes; any other display format
// draws and copies nothing rather than placing pixels past the buffers.
void RenderTileColumn(uint8_t line, uint16_t column) {
    if (line > LAST_LINE || column > LAST_COLUMN) return;
    Machine.CurrentColumn = column;
    switch (Machine.BytesPerPixel) {
    case 2: DrawBackgroundColumn<2>(line, column); break;
    case 3: DrawBackgroundColumn<3>(line, column); break;
    case 4: DrawBackgroundColumn<4>(line, column); break;
    default: break;
    }
}

void FinishScanline(uint8_t line) {
    if (line > LAST_LINE) return;
    // Columns up to 20 (168 pixels) cover any fine scroll; column 21 exists
    // only if the loop got that far during pixel transfer.
    while (Machine.CurrentColumn >= -1 && Machine.CurrentColumn < 20)
        RenderTileColumn(line, uint16_t(Machine.CurrentColumn + 1));
    switch (Machine.BytesPerPixel) {
    case 2: CompleteLine<2>(line); break;
    case 3: CompleteLine<3>(line); break;
    case 4: CompleteLine<4>(line); break;
    default: break;
    }
}

void WalkRendererState(StateStream& s) {
    Walk(s, Machine.LineBuffer);
    Walk(s, Machine.ColourNumberLine);
    Walk(s, Machine.WindowLine);
    Walk(s, Machine.WindowColourLine);
    Walk(s, Machine.CurrentColumn);
    // Only the frame's own rows; the state's header holds the pitch.
    size_t frameBytes = size_t(Machine.FramePitch) * (LAST_LINE + 1);
    if (frameBytes > sizeof Machine.FrameBuffer) frameBytes = 0;
    WalkBytes(s, Machine.FrameBuffer, frameBytes);
}
