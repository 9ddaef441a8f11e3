// The colour palettes. Every palette entry keeps a ready display pixel value,
// recomputed at the moment the entry changes, so the renderer turns a colour
// number into a pixel with one read.
#include "video/palettes.h"

#include "core/machine_state.h"
#include "core/state_stream.h"
#include "video/pixel_format.h"

const uint16_t DmgShades[4] = {0x7FFF, 0x4210, 0x2108, 0x0000};

// The monochrome console's four shades in the console model: white, light
// grey, dark grey and black, in even steps of the 5-bit channel (31, 21, 10,
// 0 in each of red, green and blue; 248, 168, 80 and 0 on an 8-bit display).
// The console's documents name the shades, not their colour; plain greys in
// even steps are our choice.
const uint16_t ConsoleGreys[4] = {0x7FFF, 0x56B5, 0x294A, 0x0000};

namespace {

struct PaletteSet {
    uint16_t IndexRegister;
    uint8_t* Ram;
    uint8_t (*Rgb)[4][3];
    uint32_t* PixelValues;
};

PaletteSet SetFor(int set) {
    if (set == PALETTE_SET_OBJ)
        return {REG_OCPS, Machine.ObjPaletteRam, Machine.ObjPaletteRgb, Machine.ObjPixelValues};
    return {REG_BCPS, Machine.BgPaletteRam, Machine.BgPaletteRgb, Machine.BgPixelValues};
}

// Channel order inside an Rgb entry.
constexpr int BLUE = 0;
constexpr int GREEN = 1;
constexpr int RED = 2;

}  // namespace

void WritePaletteData(int set, uint8_t value) {
    PaletteSet target = SetFor(set);
    uint8_t& index = Machine.MemoryImage[target.IndexRegister];
    uint8_t s = index;
    unsigned palette = (s >> 3) & 7;
    unsigned colour = (s >> 1) & 3;
    target.Ram[s & 0x3F] = value;

    // Only the half of the colour just written is taken from the value; the
    // other half stays as the channels hold it, so a single byte write shows
    // at once with the rest of the colour as it was.
    uint8_t* rgb = target.Rgb[palette][colour];
    if (s & 1) {
        rgb[BLUE] = uint8_t((value & 0x7C) << 1);
        rgb[GREEN] = uint8_t((rgb[GREEN] & 0x3F) | ((value & 0x03) << 6));
    } else {
        rgb[RED] = uint8_t((value & 0x1F) << 3);
        rgb[GREEN] = uint8_t((rgb[GREEN] & 0xC0) | ((value & 0xE0) >> 2));
    }
    target.PixelValues[palette * 4 + colour] = ColourToPixel(rgb[RED], rgb[GREEN], rgb[BLUE]);

    if (s & 0x80) index = uint8_t(((s & 0x3F) + 1) | 0x80);
}

namespace {

// Fills the palette `set` from `start` with the four shades `value` picks.
// Inlined, so that each caller's table is a constant as before.
[[gnu::always_inline]] inline void FillMonoPalette(int set, uint16_t indexRegister, uint16_t dataRegister, uint8_t start, uint8_t value,
                     const uint16_t* shades) {
    // The shades go in exactly as the colour machine takes a cartridge's
    // writes to its palette registers: the index register is stored, and each
    // data byte goes through WritePaletteData and is stored at its register.
    // The palette store is reached directly, not through the bus above it.
    Machine.MemoryImage[indexRegister] = start;
    for (int field = 0; field < 4; ++field) {
        uint16_t shade = shades[(value >> (2 * field)) & 3];
        for (uint8_t half : {uint8_t(shade), uint8_t(shade >> 8)}) {
            WritePaletteData(set, half);
            Machine.MemoryImage[dataRegister] = half;
        }
    }
}

// The console model's monochrome console shows its own greys, and has no
// colour registers for the fill to leave its bytes in. Kept out of line, so
// that the Zolvo model's fill stays as it was.
[[gnu::noinline, gnu::cold]] void FillConsoleGreys(int set, uint16_t indexRegister, uint16_t dataRegister,
                                                   uint8_t start, uint8_t value) {
    uint8_t keptIndex = Machine.MemoryImage[indexRegister];
    uint8_t keptData = Machine.MemoryImage[dataRegister];
    FillMonoPalette(set, indexRegister, dataRegister, start, value, ConsoleGreys);
    Machine.MemoryImage[indexRegister] = keptIndex;
    Machine.MemoryImage[dataRegister] = keptData;
}

}  // namespace

void ConvertMonoPalette(uint16_t reg, uint8_t value) {
    int set = PALETTE_SET_BG;
    uint16_t indexRegister = REG_BCPS;
    uint16_t dataRegister = REG_BCPD;
    uint8_t start = 0x80;
    if (reg == REG_OBP0 || reg == REG_OBP1) {
        set = PALETTE_SET_OBJ;
        indexRegister = REG_OCPS;
        dataRegister = REG_OCPD;
        start = reg == REG_OBP1 ? 0x88 : 0x80;
    }

    // Like every write of the bus, the conversion's writes do nothing while
    // no cartridge is loaded.
    if (Machine.RomImage == nullptr) return;
    // A register write, not a pass, so the model is looked at here.
    if (Machine.Model == MODEL_CONSOLE) [[unlikely]] {
        FillConsoleGreys(set, indexRegister, dataRegister, start, value);
        return;
    }
    FillMonoPalette(set, indexRegister, dataRegister, start, value, DmgShades);
}

void WalkPaletteState(StateStream& s) {
    Walk(s, Machine.BgPaletteRam);
    Walk(s, Machine.ObjPaletteRam);
    WalkBytes(s, Machine.BgPaletteRgb, sizeof Machine.BgPaletteRgb);
    WalkBytes(s, Machine.ObjPaletteRgb, sizeof Machine.ObjPaletteRgb);
}

void RebuildPixelValues() {
    for (int entry = 0; entry < 32; ++entry) {
        const uint8_t* bg = Machine.BgPaletteRgb[entry / 4][entry % 4];
        const uint8_t* obj = Machine.ObjPaletteRgb[entry / 4][entry % 4];
        Machine.BgPixelValues[entry] = ColourToPixel(bg[RED], bg[GREEN], bg[BLUE]);
        Machine.ObjPixelValues[entry] = ColourToPixel(obj[RED], obj[GREEN], obj[BLUE]);
    }
}
