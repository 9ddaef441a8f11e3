// The scanline renderer. The background of a line is drawn in 8-pixel tile
// columns while the line is in pixel transfer, so mid-line register changes
// affect the columns drawn after them; the rest of the line (missing columns,
// window, objects) is drawn when HBlank starts, and the line is then copied
// into FrameBuffer in one block.
//
// Lines are built in the display's pixel format. The drawing code is
// instantiated per pixel size so that its stores are blocks of fixed size.
#include "video/renderer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "core/machine_state.h"
#include "core/state_stream.h"
#include "video/lcd_bits.h"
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


// The decoded colour numbers of the object tile row at `address`: pixel j
// (left to right, mirroring already chosen) is at byte 2j of the result.
const uint8_t* DecodedRow(uint16_t address, uint8_t attribute) {
    const uint8_t* bank = (attribute & ATTR_BANK1) ? Machine.VramBank1 : Machine.MemoryImage;
    uint8_t low = bank[address];
    uint8_t high = bank[uint16_t(address + 1)];
    return &Machine.TileDecodeTable[high * 256 + low][(attribute & ATTR_MIRROR_X) ? 1 : 0];
}

// Background and window tiles are drawn four pixels at a time. A "quad" is
// the colour numbers of four neighbouring pixels, two bits each, the leftmost
// pixel in the lowest bits; tables indexed by a quad hold those four pixels
// ready to copy, so a tile row is four block copies whatever the pixel size.

// The two quads of a tile row (left quad in the low byte), indexed by the
// row's two bytes (high << 8 | low); table 1 gives the row mirrored.
using RowQuadTable = std::array<std::array<uint16_t, 65536>, 2>;

// One byte's bits spread to every other bit: bit k of `byte` to bit
// 2 (7 - k), or to bit 2k when mirrored.
constexpr uint16_t SpreadBits(unsigned byte, bool mirrored) {
    uint16_t spread = 0;
    for (unsigned k = 0; k < 8; ++k)
        if ((byte >> k) & 1) spread = uint16_t(spread | 1u << (mirrored ? 2 * k : 2 * (7 - k)));
    return spread;
}

// Bit k of both bytes is pixel 7 - k, or pixel k when mirrored; the low byte
// gives bit 0 of the colour number, the high byte bit 1. The table is too
// large to compute at compile time; it is filled before main starts.
RowQuadTable BuildRowQuads() {
    std::array<std::array<uint16_t, 256>, 2> spread{};
    for (unsigned byte = 0; byte < 256; ++byte) {
        spread[0][byte] = SpreadBits(byte, false);
        spread[1][byte] = SpreadBits(byte, true);
    }
    RowQuadTable table{};
    for (unsigned m = 0; m < 2; ++m)
        for (unsigned index = 0; index < 65536; ++index)
            table[m][index] = uint16_t(spread[m][index & 0xFF] | spread[m][index >> 8] << 1);
    return table;
}

const RowQuadTable ROW_QUADS = BuildRowQuads();

// Tile data addresses of the 256 tile numbers, unsigned (entries 256-511,
// LCDC bit 4 set) and signed (entries 0-255).
constexpr std::array<uint16_t, 512> BuildTileAddresses() {
    std::array<uint16_t, 512> table{};
    for (unsigned tile = 0; tile < 256; ++tile) {
        table[tile] = uint16_t(0x9000 + int8_t(tile) * 16);
        table[256 + tile] = uint16_t(0x8000 + tile * 16);
    }
    return table;
}

constexpr std::array<uint16_t, 512> TILE_ADDRESSES = BuildTileAddresses();

// A quad's colour numbers as ColourNumberLine holds them: each in the first
// byte of its pixel's slot, the slot's other bytes zero. Nothing writes those
// other bytes of ColourNumberLine or WindowColourLine (the window copy moves
// whole slots), so they stay zero and storing whole slots changes nothing
// beyond the first bytes.
template <int BPP>
using QuadBlock = std::array<uint8_t, 4 * BPP>;

template <int BPP>
constexpr std::array<QuadBlock<BPP>, 256> BuildColourQuads() {
    std::array<QuadBlock<BPP>, 256> table{};
    for (unsigned quad = 0; quad < 256; ++quad)
        for (unsigned j = 0; j < 4; ++j) table[quad][j * BPP] = uint8_t((quad >> (2 * j)) & 3);
    return table;
}

template <int BPP>
constexpr std::array<QuadBlock<BPP>, 256> COLOUR_QUADS = BuildColourQuads<BPP>();

// A quad's display values for one background palette. The blocks are
// rebuilt when the palette's four entries of BgPixelValues no longer match the
// ones they were built from; all zero at the start, which is a match.
template <int BPP>
struct PaletteBlocks {
    QuadBlock<BPP> Pixels[256];
    uint32_t BuiltFrom[4];
};

template <int BPP>
PaletteBlocks<BPP> PaletteQuads[8];

template <int BPP>
void RebuildPaletteQuads(PaletteBlocks<BPP>& blocks, const uint32_t* values) {
    std::memcpy(blocks.BuiltFrom, values, sizeof blocks.BuiltFrom);
    for (unsigned quad = 0; quad < 256; ++quad)
        for (unsigned j = 0; j < 4; ++j)
            StorePixel(blocks.Pixels[quad].data() + j * BPP, values[(quad >> (2 * j)) & 3], BPP);
}

// What a map attribute byte selects, gathered so that drawing a tile reads it
// with one index: the bank of the tile data, the ROW_QUADS table of its
// horizontal mirroring, the palette's entries and quad blocks, and the flip of
// the row offset for vertical mirroring (2 * row becomes 2 * (7 - row)).
// Aligned to 64 bytes so that indexing the plans is a shift.
template <int BPP>
struct alignas(64) AttributePlan {
    const uint8_t* Bank;
    const uint16_t* RowQuads;
    const uint32_t* Values;
    PaletteBlocks<BPP>* Palette;
    size_t RowFlip;
};

template <int BPP>
constexpr std::array<AttributePlan<BPP>, 256> BuildAttributePlans() {
    std::array<AttributePlan<BPP>, 256> plans{};
    for (unsigned attribute = 0; attribute < 256; ++attribute) {
        AttributePlan<BPP>& plan = plans[attribute];
        plan.Bank = (attribute & ATTR_BANK1) ? Machine.VramBank1 : Machine.MemoryImage;
        plan.RowQuads = ROW_QUADS[(attribute & ATTR_MIRROR_X) ? 1 : 0].data();
        plan.Values = &Machine.BgPixelValues[(attribute & ATTR_PALETTE) * 4];
        plan.Palette = &PaletteQuads<BPP>[attribute & ATTR_PALETTE];
        plan.RowFlip = (attribute & ATTR_MIRROR_Y) ? 14 : 0;
    }
    return plans;
}

template <int BPP>
constexpr std::array<AttributePlan<BPP>, 256> ATTRIBUTE_PLANS = BuildAttributePlans<BPP>();

// The entry of TILE_ADDRESSES for `tile` is tileAddressing + tile, where
// tileAddressing is 256 when LCDC bit 4 is set and 0 otherwise.
constexpr unsigned TileAddressing(uint8_t lcdc) { return (lcdc & LCDC_TILES_UNSIGNED) << 4; }

// The two quads of a row of a background or window tile; `rowOffset` is
// twice the row number.
template <int BPP>
inline unsigned TileRowQuads(uint8_t tile, const AttributePlan<BPP>& plan, size_t rowOffset, unsigned tileAddressing) {
    size_t address = TILE_ADDRESSES[tileAddressing + tile] + (rowOffset ^ plan.RowFlip);
    // The row's two bytes as one little-endian word: low byte first.
    uint16_t bytes;
    std::memcpy(&bytes, plan.Bank + address, sizeof bytes);
    if constexpr (std::endian::native == std::endian::big) bytes = uint16_t(bytes << 8 | bytes >> 8);
    return plan.RowQuads[bytes];
}

// Stores the eight pixels of a tile row from its quads: display values into
// `pixels` and colour numbers into `colours`, both from byte `at`.
template <int BPP>
inline void StoreTileRow(unsigned quads, const PaletteBlocks<BPP>& palette, uint8_t* pixels, uint8_t* colours,
                         size_t at) {
    unsigned left = quads & 0xFF, right = quads >> 8;
    std::memcpy(&pixels[at], palette.Pixels[left].data(), 4 * BPP);
    std::memcpy(&pixels[at + 4 * BPP], palette.Pixels[right].data(), 4 * BPP);
    std::memcpy(&colours[at], COLOUR_QUADS<BPP>[left].data(), 4 * BPP);
    std::memcpy(&colours[at + 4 * BPP], COLOUR_QUADS<BPP>[right].data(), 4 * BPP);
}

// The palette's blocks are out of date: rebuilt, then the row is stored. Out
// of line, so that the common path makes no call.
template <int BPP>
[[gnu::noinline, gnu::cold]] void RebuildAndStoreTileRow(unsigned quads, const AttributePlan<BPP>& plan,
                                                         uint8_t* pixels, uint8_t* colours, size_t at) {
    RebuildPaletteQuads(*plan.Palette, plan.Values);
    StoreTileRow(quads, *plan.Palette, pixels, colours, at);
}

template <int BPP>
inline void DrawTileRow(uint8_t tile, uint8_t attribute, size_t rowOffset, unsigned tileAddressing,
                        uint8_t* pixels, uint8_t* colours, size_t at) {
    const AttributePlan<BPP>& plan = ATTRIBUTE_PLANS<BPP>[attribute];
    unsigned quads = TileRowQuads(tile, plan, rowOffset, tileAddressing);
    const PaletteBlocks<BPP>& palette = *plan.Palette;
    if (std::memcmp(palette.BuiltFrom, plan.Values, sizeof palette.BuiltFrom) == 0) [[likely]]
        StoreTileRow(quads, palette, pixels, colours, at);
    else
        RebuildAndStoreTileRow(quads, plan, pixels, colours, at);
}

// What a background line needs from LCDC bits 3 and 4 and the map row y
// (line + SCY): the address of the map row, twice the row within the tile,
// and the tile addressing. Indexed by (LCDC & 0x18) << 5 | y.
struct BackgroundRow {
    uint16_t MapRow;
    uint16_t RowOffset;
    uint32_t TileAddressing;
};

constexpr std::array<BackgroundRow, 1024> BuildBackgroundRows() {
    std::array<BackgroundRow, 1024> rows{};
    for (unsigned index = 0; index < 1024; ++index) {
        unsigned y = index & 0xFF;
        uint8_t lcdc = uint8_t((index >> 5) & 0x18);
        rows[index].MapRow = uint16_t(((lcdc & LCDC_BG_MAP_HIGH) ? 0x9C00 : 0x9800) + (y >> 3) * 32);
        rows[index].RowOffset = uint16_t(2 * (y & 7));
        rows[index].TileAddressing = TileAddressing(lcdc);
    }
    return rows;
}

constexpr std::array<BackgroundRow, 1024> BACKGROUND_ROWS = BuildBackgroundRows();

// Columns `first` up to `end` of a line at once: what the registers select
// is read once, as nothing changes them between columns drawn together.
template <int BPP>
[[gnu::always_inline]] inline void DrawBackgroundColumns(unsigned line, unsigned first, unsigned end) {
    const uint8_t* io = Machine.MemoryImage;
    unsigned y = (line + io[REG_SCY]) & 0xFF;
    const BackgroundRow& row = BACKGROUND_ROWS[((io[REG_LCDC] & (LCDC_BG_MAP_HIGH | LCDC_TILES_UNSIGNED)) << 5) | y];
    unsigned scrolled = io[REG_SCX] >> 3;
    for (unsigned column = first; column < end; ++column) {
        unsigned mapAddress = row.MapRow + ((scrolled + column) & 31);
        DrawTileRow<BPP>(Machine.MemoryImage[mapAddress], Machine.VramBank1[mapAddress], row.RowOffset,
                         row.TileAddressing, Machine.LineBuffer, Machine.ColourNumberLine, LINE_MARGIN + column * 8 * BPP);
    }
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
        size_t at = size_t(k) * 8 * BPP;
        DrawTileRow<BPP>(tile, attribute, 2 * (windowLine & 7), TileAddressing(lcdc), Machine.WindowLine,
                         Machine.WindowColourLine, at);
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
    // Most entries are not on the line; that test comes first. Y 0 puts the
    // object 16 lines above line 0, out of reach of every line.
    int row = int(line) + 16 - int(entry[0]);
    if (unsigned(row) >= unsigned(height)) return;
    uint8_t x = entry[1];
    if (x == 0 || x >= 168) return;
    uint8_t tile = entry[2];
    uint8_t attribute = entry[3];
    // The monochrome machine knows only palettes 0 and 1 (bit 4) and bank 0.
    if (Machine.ColorMode != 1) attribute = uint8_t((attribute & 0xF0) | ((attribute & ATTR_MONO_PALETTE) ? 1 : 0));
    int sx = int(x) - 8;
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

// The pixel sizes other than 4 bytes, kept apart from the common one.
[[gnu::noinline]] void DrawNarrowBackgroundColumns(unsigned line, unsigned first, unsigned end) {
    if (Machine.BytesPerPixel == 2) DrawBackgroundColumns<2>(line, first, end);
    if (Machine.BytesPerPixel == 3) DrawBackgroundColumns<3>(line, first, end);
}

// Columns `first` up to `end` (at most LAST_COLUMN + 1) of a visible line;
// the last of them becomes the current column. Lines are drawn for pixels of
// 2, 3 or 4 bytes; any other display format draws nothing rather than
// placing pixels past the buffers.
[[gnu::always_inline]] inline void DrawColumns(unsigned line, unsigned first, unsigned end) {
    Machine.CurrentColumn = int32_t(end - 1);
    if (Machine.BytesPerPixel == 4) [[likely]]
        DrawBackgroundColumns<4>(line, first, end);
    else
        DrawNarrowBackgroundColumns(line, first, end);
}

}  // namespace

void RenderTileColumn(uint8_t line, uint16_t column) {
    if (line > LAST_LINE || column > LAST_COLUMN) return;
    DrawColumns(line, column, column + 1u);
}

void DrawDeferredColumns() {
    uint8_t line = Machine.MemoryImage[REG_LY];
    int32_t first = Machine.DrawnColumns;
    int32_t end = std::min(Machine.TileColumn, LAST_COLUMN + 1);  // RenderTileColumn draws none beyond
    Machine.DrawnColumns = Machine.TileColumn;
    if (line > LAST_LINE || first < 0 || first >= end) return;
    DrawColumns(line, unsigned(first), unsigned(end));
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
