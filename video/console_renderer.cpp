// The console model's line renderer. A line is drawn in runs of pixels: each
// call of ConsoleDrawLineTo draws the pixels from where the last run stopped
// up to the pixel the LCD has reached, with the registers and memories as
// they are at that moment, straight into the line's row of FrameBuffer. With
// no write in the middle of a line, the whole line is one run, drawn when
// the line finishes.
//
// A run is drawn in three steps over its pixels:
//   1. the background and window colour numbers (and, on the colour console,
//      their map attributes), tile by tile as the console fetches them;
//   2. the line's objects, the lowest priority first, so that each pixel ends
//      with the highest-priority object's opaque pixel there;
//   3. the mix: the object pixel unless it is transparent or the background
//      priority rules hide it, through the palettes as they are now.
//
// Fetch precision: a background or window tile row is read when the first of
// its pixels is drawn, so a write of SCX, SCY, LCDC, the maps or tile data
// reaches the tiles that begin after the pixel the write happened at; a tile
// already begun keeps what it fetched (ConsoleTile*). Palettes, LCDC bits 0
// and 1, and the objects' tile data and attributes count from the very pixel.
#include "video/console_renderer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "core/machine_state.h"
#include "core/state_stream.h"
#include "video/lcd_bits.h"
#include "video/pixel_access.h"

namespace {

constexpr int LINE_PIXELS = 160;
constexpr int LAST_LINE = 143;
constexpr uint16_t OAM_BASE = 0xFE00;
constexpr int OAM_ENTRIES = 40;


// Window tiles are told from background tiles in ConsoleTileKey by this bit.
constexpr uint8_t TILE_KEY_WINDOW = 0x40;

// WX at which the monochrome console shows the window over the whole next
// line instead of from the line's last pixel.
constexpr uint8_t WX_NEXT_LINE = 166;
constexpr int WX_OFFSCREEN = 167;
constexpr int WX_LEFT_EDGE = 7;

// The run's pixels as the three steps leave them. Only pixels of the run in
// hand are meaningful; nothing here outlives a run, so none of it is state.
// Tiles are stored whole, 8 pixels at once from their first pixel, so the
// background arrays have a tile's room on either side of the line.
constexpr int TILE_ROOM = 8;
uint8_t BgEntry[TILE_ROOM + LINE_PIXELS + TILE_ROOM];     // palette * 4 + colour number
uint8_t BgPriority[TILE_ROOM + LINE_PIXELS + TILE_ROOM];  // the map attribute's bit 7 (colour console)
uint8_t ObjColour[LINE_PIXELS];     // 0: no object pixel
uint8_t ObjAttribute[LINE_PIXELS];  // palette and the OAM priority bit

// A tile row's eight colour numbers, one a byte, the leftmost in the lowest
// byte: each of the row's two bytes spread over the eight bytes (bit 7 to
// byte 0; mirrored, bit 0 to byte 0), the high byte's bits then moved up one.
using SpreadTable = std::array<uint64_t, 256>;
constexpr SpreadTable BuildSpread(bool mirrored) {
    SpreadTable table{};
    for (unsigned byte = 0; byte < 256; ++byte)
        for (unsigned bit = 0; bit < 8; ++bit)
            if ((byte >> bit) & 1) table[byte] |= uint64_t(1) << (8 * (mirrored ? bit : 7 - bit));
    return table;
}
constexpr SpreadTable SPREAD[2] = {BuildSpread(false), BuildSpread(true)};
constexpr uint64_t EVERY_BYTE = 0x0101010101010101ull;

inline uint64_t RowColours(uint8_t low, uint8_t high, bool mirrored) {
    const SpreadTable& spread = SPREAD[mirrored ? 1 : 0];
    return spread[low] | spread[high] << 1;
}

// Stores eight bytes, the lowest first, whatever the host's byte order.
inline void StoreEight(uint8_t* at, uint64_t bytes) {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(at, &bytes, 8);
    } else {
        for (int i = 0; i < 8; ++i) at[i] = uint8_t(bytes >> (8 * i));
    }
}

bool Colour() { return Machine.ColorMode == 1; }

// The colour console forgets the window's Y condition when LCDC bit 5 is
// cleared. The renderer sees LCDC only when it is called, so a clear and set
// again between two calls goes unseen.
void WatchLcdc() {
    uint8_t lcdc = Machine.MemoryImage[REG_LCDC];
    if (Colour() && (Machine.ConsoleLastLcdc & LCDC_WINDOW_ON) && !(lcdc & LCDC_WINDOW_ON)) Machine.ConsoleWindowY = 0;
    Machine.ConsoleLastLcdc = lcdc;
}

// The first 10 objects of OAM that cover the line, whatever their X.
void SearchObjects(uint8_t line) {
    const uint8_t* oam = &Machine.MemoryImage[OAM_BASE];
    int height = (Machine.MemoryImage[REG_LCDC] & LCDC_OBJ_TALL) ? 16 : 8;
    int count = 0;
    for (int n = 0; n < OAM_ENTRIES && count < CONSOLE_LINE_OBJECTS; ++n) {
        int row = int(line) + 16 - int(oam[4 * n]);
        if (unsigned(row) >= unsigned(height)) continue;
        Machine.ConsoleObjectIndex[count] = uint8_t(n);
        Machine.ConsoleObjectX[count] = oam[4 * n + 1];
        Machine.ConsoleObjectRow[count] = uint8_t(row);
        ++count;
    }
    Machine.ConsoleObjectCount = uint8_t(count);
}

// Where window pixel 0 would be on the line if the window started in a run
// from pixel `from` with the registers as they are now, or
// CONSOLE_WINDOW_NONE. WX 7-166 starts it at WX - 7; WX 0-6 before the
// line's first pixel, which only a run from pixel 0 reaches, and WX 0 a
// further SCX mod 8 left (it starts before the fine scroll's discard). On the
// monochrome console WX 166 starts it over the whole next line instead.
int WindowStart(int from) {
    const uint8_t* io = Machine.MemoryImage;
    if (!(io[REG_LCDC] & LCDC_WINDOW_ON) || !Machine.ConsoleWindowY) return CONSOLE_WINDOW_NONE;
    if (Machine.ConsoleWindowArmed && from == 0) return 0;
    int wx = io[REG_WX];
    if (wx >= WX_OFFSCREEN || (!Colour() && wx == WX_NEXT_LINE)) return CONSOLE_WINDOW_NONE;
    if (wx < WX_LEFT_EDGE) {
        if (from != 0) return CONSOLE_WINDOW_NONE;
        int fine = Machine.ConsoleFineScroll == CONSOLE_FINE_SCROLL_UNTAKEN ? io[REG_SCX] & 7 : Machine.ConsoleFineScroll;
        return wx - WX_LEFT_EDGE - (wx == 0 ? fine : 0);
    }
    int start = wx - WX_LEFT_EDGE;
    return start >= from ? start : CONSOLE_WINDOW_NONE;
}

// Fetches a tile row: map entry `mapAddress`, row `row` of the tile (before
// the entry's own vertical mirroring), into ConsoleTile*.
void FetchTile(uint16_t mapAddress, unsigned row, uint8_t lcdc, uint8_t key) {
    uint8_t tile = Machine.MemoryImage[mapAddress];
    uint8_t attribute = Colour() ? Machine.VramBank1[mapAddress] : 0;
    if (attribute & ATTR_MIRROR_Y) row = 7 - row;
    unsigned address = (lcdc & LCDC_TILES_UNSIGNED) ? 0x8000u + tile * 16u : unsigned(0x9000 + int8_t(tile) * 16);
    address += 2 * row;
    const uint8_t* bank = (attribute & ATTR_BANK1) ? Machine.VramBank1 : Machine.MemoryImage;
    Machine.ConsoleTileLow = bank[address];
    Machine.ConsoleTileHigh = bank[address + 1];
    Machine.ConsoleTileAttribute = attribute;
    Machine.ConsoleTileKey = key;
}

// Step 1: background and window colour numbers of pixels [from, to).
void FetchBackground(int from, int to, uint8_t lcdc) {
    const uint8_t* io = Machine.MemoryImage;
    bool colour = Colour();
    int fine = Machine.ConsoleFineScroll;
    int windowX = (lcdc & LCDC_WINDOW_ON) ? Machine.ConsoleWindowX : CONSOLE_WINDOW_NONE;
    bool windowShown = windowX != CONSOLE_WINDOW_NONE;
    unsigned y = (Machine.ConsoleLine + io[REG_SCY]) & 0xFF;
    uint16_t bgRow = uint16_t(((lcdc & LCDC_BG_MAP_HIGH) ? 0x9C00 : 0x9800) + (y >> 3) * 32);
    uint16_t windowRow = uint16_t(((lcdc & LCDC_WINDOW_MAP_HIGH) ? 0x9C00 : 0x9800) + (Machine.ConsoleWindowRow >> 3) * 32);
    unsigned coarse = io[REG_SCX] >> 3;
    for (int p = from; p < to;) {
        bool window = windowShown && p >= windowX;
        int position = window ? p - windowX : p + fine;  // in the tiles' own pixels
        int column = position & 7;
        int end = std::min(p + 8 - column, to);
        if (!window && windowShown && windowX > p) end = std::min(end, int(windowX));
        uint8_t key = uint8_t((position >> 3) | (window ? TILE_KEY_WINDOW : 0));
        // A tile begun in an earlier run keeps the row it fetched then.
        if (!(p == from && column != 0 && Machine.ConsoleTileKey == key)) {
            if (window)
                FetchTile(uint16_t(windowRow + ((position >> 3) & 31)), Machine.ConsoleWindowRow & 7u, lcdc, key);
            else
                FetchTile(uint16_t(bgRow + ((coarse + unsigned(position >> 3)) & 31)), y & 7, lcdc, key);
        }
        // The whole tile row from its first pixel; a later tile or the
        // window overwrites what lies beyond `end`.
        uint8_t attribute = Machine.ConsoleTileAttribute;
        uint64_t entries = RowColours(Machine.ConsoleTileLow, Machine.ConsoleTileHigh, attribute & ATTR_MIRROR_X) |
                           (attribute & ATTR_PALETTE) * 4 * EVERY_BYTE;
        size_t at = size_t(TILE_ROOM + p - column);
        StoreEight(&BgEntry[at], entries);
        if (colour) {
            uint64_t priority = (attribute & ATTR_BEHIND_BG) * EVERY_BYTE;
            StoreEight(&BgPriority[at], priority);
        }
        p = end;
    }
}

// The line's objects, the highest priority first: the monochrome console puts
// the smaller X on top, then the lower OAM index; the colour console the
// lower OAM index.
int ObjectsByPriority(uint8_t (&order)[CONSOLE_LINE_OBJECTS]) {
    int count = Machine.ConsoleObjectCount;
    bool byX = !Colour();
    // An insertion sort, stable: equal X keeps OAM order.
    for (int k = 0; k < count; ++k) {
        int at = k;
        for (; byX && at > 0 && Machine.ConsoleObjectX[order[at - 1]] > Machine.ConsoleObjectX[k]; --at)
            order[at] = order[at - 1];
        order[at] = uint8_t(k);
    }
    return count;
}

// The pixels of [from, to) that objects cover (ObjColour is meaningful only
// there): from ObjectsFrom up to ObjectsTo.
int ObjectsFrom, ObjectsTo;

// Step 2: the objects' pixels within [from, to). Returns whether any landed.
bool PlaceObjects(int from, int to, uint8_t lcdc) {
    uint8_t order[CONSOLE_LINE_OBJECTS];
    int count = ObjectsByPriority(order);
    bool tall = lcdc & LCDC_OBJ_TALL;
    bool any = false;
    ObjectsFrom = to;
    ObjectsTo = from;
    for (int k = 0; k < count; ++k) {
        int left = int(Machine.ConsoleObjectX[k]) - 8;
        int first = std::max(left, from), end = std::min(left + 8, to);
        if (first >= end) continue;
        ObjectsFrom = std::min(ObjectsFrom, first);
        ObjectsTo = std::max(ObjectsTo, end);
    }
    if (ObjectsFrom >= ObjectsTo) return false;
    std::fill(ObjColour + ObjectsFrom, ObjColour + ObjectsTo, uint8_t(0));
    for (int k = count - 1; k >= 0; --k) {
        int slot = order[k];
        int left = int(Machine.ConsoleObjectX[slot]) - 8;
        int first = std::max(left, from), end = std::min(left + 8, to);
        if (first >= end) continue;
        const uint8_t* entry = &Machine.MemoryImage[OAM_BASE + 4 * Machine.ConsoleObjectIndex[slot]];
        uint8_t tile = entry[2];
        uint8_t attribute = entry[3];
        // 8x16 objects take tile & 0xFE over tile | 1, and mirror all 16 rows.
        unsigned row = Machine.ConsoleObjectRow[slot] & (tall ? 15u : 7u);
        if (attribute & ATTR_MIRROR_Y) row = (tall ? 15u : 7u) - row;
        if (tall) tile &= 0xFE;
        unsigned address = 0x8000u + tile * 16u + 2 * row;
        const uint8_t* bank = (Colour() && (attribute & ATTR_BANK1)) ? Machine.VramBank1 : Machine.MemoryImage;
        const uint8_t* decoded = Machine.TileDecodeTable[bank[address + 1] * 256 + bank[address]];
        int mirrored = (attribute & ATTR_MIRROR_X) ? 1 : 0;
        uint8_t palette = Colour() ? (attribute & ATTR_PALETTE) : ((attribute & ATTR_MONO_PALETTE) ? 1 : 0);
        uint8_t kept = uint8_t(palette | (attribute & ATTR_BEHIND_BG));
        for (int p = first; p < end; ++p) {
            uint8_t colour = decoded[2 * (p - left) + mirrored];
            if (colour == 0) continue;  // colour 0 is transparent
            ObjColour[p] = colour;
            ObjAttribute[p] = kept;
            any = true;
        }
    }
    return any;
}

// Step 3: pixels [from, to) into the line's row of FrameBuffer: the
// background for all of them, then the object pixels over it.
template <int BPP>
void Mix(int from, int to, uint8_t lcdc, bool objects, uint8_t* row) {
    const uint32_t* bg = Machine.BgPixelValues;
    bool colour = Colour();
    // Monochrome: LCDC bit 0 clear shows background and window as colour 0.
    uint8_t bgMask = (colour || (lcdc & LCDC_BG_ON)) ? 0x1F : 0;
    uint8_t* out = row + size_t(from) * BPP;
    const uint8_t* entry = &BgEntry[TILE_ROOM];
    for (int p = from; p < to; ++p, out += BPP) StorePixelOf<BPP>(out, bg[entry[p] & bgMask]);
    if (!objects) return;
    const uint32_t* obj = Machine.ObjPixelValues;
    const uint8_t* priority = &BgPriority[TILE_ROOM];
    // Colour: LCDC bit 0 clear puts objects over everything.
    bool bgCanWin = !colour || (lcdc & LCDC_BG_ON);
    out = row + size_t(ObjectsFrom) * BPP;
    for (int p = ObjectsFrom; p < ObjectsTo; ++p, out += BPP) {
        uint8_t objColour = ObjColour[p];
        if (objColour == 0) continue;
        uint8_t o = ObjAttribute[p];
        bool bgOpaque = (entry[p] & bgMask & 3) != 0;
        uint8_t bgBit = colour ? priority[p] : 0;
        if (bgOpaque && bgCanWin && ((o | bgBit) & ATTR_BEHIND_BG)) continue;
        StorePixelOf<BPP>(out, obj[(o & ATTR_PALETTE) * 4 + objColour]);
    }
}

// Draws pixels [from, to) of the open line.
void DrawRun(int from, int to) {
    WatchLcdc();
    uint8_t lcdc = Machine.MemoryImage[REG_LCDC];
    if (Machine.ConsoleWindowX == CONSOLE_WINDOW_NONE) {
        int start = WindowStart(from);
        if (start != CONSOLE_WINDOW_NONE && start < to) Machine.ConsoleWindowX = int16_t(start);
    }
    int bpp = Machine.BytesPerPixel;
    if (Machine.FramePitch <= 0 || bpp < 2 || bpp > 4) return;
    // Only the pixels that fit in a row of the display and in the buffer.
    size_t rowStart = size_t(Machine.ConsoleLine) * size_t(Machine.FramePitch);
    int fits = int(std::min<size_t>(size_t(Machine.FramePitch), rowStart < FRAME_BUFFER_SIZE ? FRAME_BUFFER_SIZE - rowStart : 0) /
                   size_t(bpp));
    to = std::min(to, fits);
    if (from >= to) return;
    FetchBackground(from, to, lcdc);
    bool objects = (lcdc & LCDC_OBJ_ON) && Machine.ConsoleObjectCount != 0 && PlaceObjects(from, to, lcdc);
    uint8_t* row = Machine.FrameBuffer + rowStart;
    switch (bpp) {
    case 2: Mix<2>(from, to, lcdc, objects, row); break;
    case 3: Mix<3>(from, to, lcdc, objects, row); break;
    default: Mix<4>(from, to, lcdc, objects, row); break;
    }
}

}  // namespace

void ConsoleFrameStarts() {
    Machine.ConsoleWindowY = 0;
    Machine.ConsoleWindowRow = 0;
    Machine.ConsoleWindowArmed = 0;
}

void ConsoleLineStarts(uint8_t line) {
    Machine.ConsoleLineOpen = 0;
    if (line > LAST_LINE) return;
    Machine.ConsoleLine = line;
    Machine.ConsoleLineOpen = 1;
    Machine.ConsoleDrawnX = 0;
    Machine.ConsoleFineScroll = CONSOLE_FINE_SCROLL_UNTAKEN;
    Machine.ConsoleWindowX = CONSOLE_WINDOW_NONE;
    Machine.ConsoleTileKey = CONSOLE_TILE_NONE;
    WatchLcdc();
    if (Machine.MemoryImage[REG_WY] == line) Machine.ConsoleWindowY = 1;
    SearchObjects(line);
}

void ConsoleDrawLineTo(int x) {
    if (!Machine.ConsoleLineOpen) return;
    // SCX's fine part counts as the drawing begins; every call comes before
    // the write it precedes, so the first one still sees the line's SCX.
    if (Machine.ConsoleFineScroll == CONSOLE_FINE_SCROLL_UNTAKEN)
        Machine.ConsoleFineScroll = Machine.MemoryImage[REG_SCX] & 7;
    x = std::clamp(x, 0, LINE_PIXELS);
    if (x <= Machine.ConsoleDrawnX) return;
    DrawRun(Machine.ConsoleDrawnX, x);
    Machine.ConsoleDrawnX = uint8_t(x);
}

void ConsoleFinishLine() {
    if (!Machine.ConsoleLineOpen) return;
    ConsoleDrawLineTo(LINE_PIXELS);
    Machine.ConsoleLineOpen = 0;
    // The window's line counter steps on the lines where the window was drawn.
    bool windowDrawn = Machine.ConsoleWindowX != CONSOLE_WINDOW_NONE;
    if (windowDrawn) Machine.ConsoleWindowRow = uint8_t(Machine.ConsoleWindowRow + 1);
    const uint8_t* io = Machine.MemoryImage;
    Machine.ConsoleWindowArmed = !Colour() && io[REG_WX] == WX_NEXT_LINE && (io[REG_LCDC] & LCDC_WINDOW_ON) &&
                                 Machine.ConsoleWindowY;
}

int ConsoleLineObjectCount() { return Machine.ConsoleObjectCount; }

uint8_t ConsoleLineObjectX(int index) {
    if (index < 0 || index >= Machine.ConsoleObjectCount) return 0;
    return Machine.ConsoleObjectX[index];
}

int ConsoleWindowStartX() {
    int start = Machine.ConsoleWindowX;
    if (start == CONSOLE_WINDOW_NONE && Machine.ConsoleLineOpen && Machine.ConsoleDrawnX < LINE_PIXELS) {
        start = WindowStart(Machine.ConsoleDrawnX);
        if (start != CONSOLE_WINDOW_NONE && start >= LINE_PIXELS) start = CONSOLE_WINDOW_NONE;
    }
    if (start == CONSOLE_WINDOW_NONE) return -1;
    return std::max(start, 0);
}

void WalkConsoleRendererState(StateStream& s) {
    if (Machine.Model != MODEL_CONSOLE) return;
    Walk(s, Machine.ConsoleLine);
    Walk(s, Machine.ConsoleLineOpen);
    Walk(s, Machine.ConsoleDrawnX);
    Walk(s, Machine.ConsoleFineScroll);
    Walk(s, Machine.ConsoleLastLcdc);
    Walk(s, Machine.ConsoleWindowY);
    Walk(s, Machine.ConsoleWindowRow);
    Walk(s, Machine.ConsoleWindowArmed);
    Walk(s, Machine.ConsoleWindowX);
    Walk(s, Machine.ConsoleTileLow);
    Walk(s, Machine.ConsoleTileHigh);
    Walk(s, Machine.ConsoleTileAttribute);
    Walk(s, Machine.ConsoleTileKey);
    Walk(s, Machine.ConsoleObjectCount);
    Walk(s, Machine.ConsoleObjectIndex);
    Walk(s, Machine.ConsoleObjectX);
    Walk(s, Machine.ConsoleObjectRow);
}
