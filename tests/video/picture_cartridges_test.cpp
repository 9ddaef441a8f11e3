// The picture cartridges (tests/roms/video_*.s for the Zolvo model,
// tests/roms/console_picture_*.s for the console model) run through the whole
// machine, in every display format, against pictures built from a description
// of what each cartridge sets up. The descriptions repeat, in C++, the scene
// each cartridge's comments state: tile data, maps, objects, palettes and the
// per-line register bands it writes in the HBlank before each line. The
// console model's pictures follow the console's rules
// (console_picture_reference.h).
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "core/emulation_loop.h"
#include "door/machine_door.h"
#include "core/machine_state.h"
#include "headless/frame_output.h"
#include "support/test_support.h"
#include "video/console_picture_reference.h"
#include "video/picture_reference.h"
#include "video/pixel_format.h"

namespace {

// ---- Describing a cartridge's scene -----------------------------------------

// Byte n of 0x8000-0x97FF is start + n * step + (n >> 8), as the cartridges
// fill it (video_common.inc).
void FillTiles(Scene& scene, uint8_t start, uint8_t step, bool bank1 = false) {
    // The running value holds the sum mod 256, and the extra step after every 256th byte supplies
    // the n >> 8 term. With start 7 and step 13, byte 1 is 20 and byte 0x100 is 7 + 0x100 * 13 + 1
    // = 8 (mod 256), so no 256-byte block repeats the one before it.
    uint8_t value = start;
    for (unsigned address = 0x8000; address < 0x9800; ++address) {
        scene.SetVram(uint16_t(address), value, bank1);
        value = uint8_t(value + step);
        // The test is on address + 1 so that the bump lands on the first byte of the next 256-byte
        // block, not on the last byte of this one.
        if (((address + 1) & 0xFF) == 0) ++value;
    }
}

// Cell (col, row) of the map at `base` = start + col * colStep + row * rowStep.
void FillMap(Scene& scene, uint16_t base, uint8_t start, uint8_t colStep, uint8_t rowStep, bool bank1 = false) {
    // Each of the 32 x 32 one-byte cells is written, wrapping mod 256. With start 0, colStep 1 and
    // rowStep 5, cell (3, 2) holds 13. With bank1 set, the same layout fills the attribute map
    // that the reference reads from bank 1.
    for (int row = 0; row < 32; ++row)
        for (int col = 0; col < 32; ++col)
            scene.SetVram(uint16_t(base + row * 32 + col), uint8_t(start + col * colStep + row * rowStep), bank1);
}

// Colour c takes the shade chosen by bits 2c+1 and 2c of the register value. 0xE4 (11 10 01 00)
// maps colours 0-3 to shades 0-3 in order, and 0x1B reverses them.
void MonoPalette(uint16_t (&colours)[4], uint8_t value, const uint16_t* shades = SHADE_COLOURS) {
    for (int c = 0; c < 4; ++c) colours[c] = shades[(value >> (2 * c)) & 3];
}

// The console model's monochrome shades: white, light grey, dark grey and
// black in even steps of the 5-bit channel (31, 21, 10, 0).
constexpr uint16_t CONSOLE_SHADES[4] = {Rgb15(31, 31, 31), Rgb15(21, 21, 21), Rgb15(10, 10, 10), 0};

// A register value from line First on, until the next band.
struct Band {
    int First;
    uint8_t Value;
};

// One per-line register. Its Bands are read in list order, so they are listed with rising First,
// and the list must not be empty.
struct LineRegister {
    uint16_t Address;
    std::vector<Band> Bands;
};

uint8_t ValueForLine(const LineRegister& reg, int line) {
    uint8_t value = reg.Bands.front().Value;
    for (const Band& band : reg.Bands)
        if (band.First <= line) value = band.Value;
    return value;
}

// Palette registers are expanded with MonoPalette's default shades, not CONSOLE_SHADES. Any other
// address adds a test failure, so a band on a register the Scene cannot hold shows up instead of
// being dropped.
void SetRegister(Scene& scene, uint16_t address, uint8_t value) {
    switch (address) {
    case REG_LCDC: scene.Lcdc = value; break;
    case REG_SCY: scene.Scy = value; break;
    case REG_SCX: scene.Scx = value; break;
    case REG_WY: scene.Wy = value; break;
    case REG_WX: scene.Wx = value; break;
    case REG_BGP: MonoPalette(scene.BgColours[0], value); break;
    case REG_OBP0: MonoPalette(scene.ObjColours[0], value); break;
    case REG_OBP1: MonoPalette(scene.ObjColours[1], value); break;
    default: ADD_FAILURE() << "no scene field for register " << std::hex << address;
    }
}

// One cartridge's expectation. Base gives the starting scene, Lines the registers changed per
// line, and the two mid-line fields describe a change that takes effect part way along each line.
struct PictureCartridge {
    const char* Name;
    std::function<Scene()> Base;     // the scene as set up before the LCD goes on
    std::vector<LineRegister> Lines;  // registers the cartridge rewrites per line
    uint8_t Model = MODEL_ZOLVO;
    // Writes in the middle of every line: from pixel WritePixel on, the line
    // shows the scene as AfterWrite leaves it.
    int WritePixel = SCREEN_WIDTH;
    // With WritePixel left at SCREEN_WIDTH, the copy loop in ExpectedPicture covers no pixel, and
    // an empty AfterWrite skips the second render altogether.
    std::function<void(Scene&)> AfterWrite = {};
};

// Copies the base and applies each listed register's value for this line, so a band lasts only for
// the lines it covers and every line starts from the unchanged base.
Scene SceneForLine(const PictureCartridge& cartridge, const Scene& base, int line) {
    Scene scene = base;
    for (const LineRegister& reg : cartridge.Lines) SetRegister(scene, reg.Address, ValueForLine(reg, line));
    return scene;
}

// The expected picture as 8-bit RGB after the trip through `format`.
std::vector<uint8_t> ExpectedPicture(const PictureCartridge& cartridge, const DisplayFormat& format) {
    // Base() is called once, and each line derives its own scene from it. Rows are appended top to
    // bottom and left to right, three bytes per pixel, matching the order DescribeDifferences
    // indexes.
    Scene base = cartridge.Base();
    std::vector<uint8_t> rgb;
    rgb.reserve(size_t(SCREEN_WIDTH) * SCREEN_HEIGHT * 3);
    // Carried from line to line into ConsoleReferenceLine, so the console reference sees the lines
    // in order from 0.
    ConsoleWindowTrack track;
    for (int line = 0; line < SCREEN_HEIGHT; ++line) {
        Scene scene = SceneForLine(cartridge, base, line);
        ConsoleLinePixels console;
        if (cartridge.Model == MODEL_CONSOLE) {
            // The copy lets the after-write render start from the same track as the line's own
            // render, while track keeps what the unwritten render left for the next line.
            ConsoleWindowTrack before = track;
            console = ConsoleReferenceLine(scene, line, track);
            if (cartridge.AfterWrite) {
                Scene written = scene;
                cartridge.AfterWrite(written);
                ConsoleLinePixels after = ConsoleReferenceLine(written, line, before);
                // Pixels before WritePixel come from the line's scene and the rest from the
                // written one. For the mid-line cartridge that is columns 0-55 and 56 to the end
                // of the line.
                for (int x = cartridge.WritePixel; x < SCREEN_WIDTH; ++x) console.Colour[x] = after.Colour[x];
            }
        }
        for (int x = 0; x < SCREEN_WIDTH; ++x) {
            // The Zolvo model is worked out pixel by pixel from the scene alone. Either way, the
            // 15-bit colour goes through ExpectedRgb8, so the comparison happens after the
            // format's channel rounding.
            uint16_t colour = cartridge.Model == MODEL_CONSOLE ? console.Colour[x] : ReferencePixel(scene, x, line);
            std::array<uint8_t, 3> pixel = ExpectedRgb8(format, colour);
            rgb.insert(rgb.end(), pixel.begin(), pixel.end());
        }
    }
    return rgb;
}

// ---- The cartridges -----------------------------------------------------------

Scene MonoBase() {
    // Only the tile data is filled here; each cartridge adds its own maps, palettes and registers.
    Scene scene;
    FillTiles(scene, 7, 13);
    return scene;
}

// The console picture cartridges' colour scene (console_picture_colour.inc).
void ColourScene(Scene& scene) {
    // Bank 1 gets its own tile data and attribute maps. The palettes filled afterwards replace the
    // monochrome BgColours[0] set before the call. For example, BgColours[2][1] is Rgb15(9, 24, 7)
    // and ObjColours[7][3] is Rgb15(24, 29, 0).
    scene.Colour = true;
    FillTiles(scene, 0x5A, 29, true);
    FillMap(scene, 0x9800, 0x00, 0x25, 0x0B, true);
    FillMap(scene, 0x9C00, 0x13, 0x31, 0x07, true);
    for (unsigned p = 0; p < 8; ++p)
        for (unsigned c = 0; c < 4; ++c) {
            scene.BgColours[p][c] = Rgb15(4 * p + c, 31 - 7 * c, 3 * p + 1);
            scene.ObjColours[p][c] = Rgb15(31 - p, 9 * c + 2, 31 - 4 * p - c);
        }
}

// console_picture_window.inc, on either console.
PictureCartridge ConsoleWindowCartridge(const char* name, bool colour) {
    // The same bands as video_window, on the console model. The lambda captures colour by value,
    // so each Base() call builds the scene afresh and adds ColourScene only for the colour
    // variant.
    return {name,
            [colour] {
                Scene scene = MonoBase();
                FillMap(scene, 0x9800, 0x00, 1, 5);
                FillMap(scene, 0x9C00, 0x40, 3, 7);
                MonoPalette(scene.BgColours[0], 0xE4, CONSOLE_SHADES);
                if (colour) ColourScene(scene);
                scene.Scx = 5;
                return scene;
            },
            {{REG_WX, {{0, 7}, {16, 0}, {32, 166}, {48, 167}, {64, 3}, {80, 80}, {96, 255}, {112, 8}, {128, 6}}},
             {REG_WY, {{0, 0}, {40, 30}, {70, 200}, {100, 100}}},
             {REG_LCDC, {{0, 0xF1}, {60, 0xB1}, {90, 0xE1}, {120, 0xD1}, {135, 0xF1}}}},
            MODEL_CONSOLE};
}

// console_picture_objects.inc, on either console.
PictureCartridge ConsoleObjectsCartridge(const char* name, bool colour) {
    return {name,
            [colour] {
                Scene scene = MonoBase();
                FillMap(scene, 0x9800, 0x00, 1, 5);
                FillMap(scene, 0x9C00, 0x40, 3, 7);
                MonoPalette(scene.BgColours[0], 0xE4, CONSOLE_SHADES);
                MonoPalette(scene.ObjColours[0], 0xD2, CONSOLE_SHADES);
                MonoPalette(scene.ObjColours[1], 0x1B, CONSOLE_SHADES);
                if (colour) ColourScene(scene);
                scene.Wy = 0;
                scene.Wx = 100;
                // Each row is Y, X, tile and attribute for OAM entries 0-29 in order; entries
                // 30-39 are not written here. Rows sharing Y 56 put twelve objects on the same
                // lines, and rows such as X 200, X 167 or Y 159 place objects at or past the
                // screen edges.
                const uint8_t objects[30][4] = {
                    {56, 0, 0x30, 0x00},    {56, 200, 0x31, 0x00},  {56, 12, 0x32, 0x00},   {56, 24, 0x33, 0x13},
                    {56, 36, 0x34, 0x2A},   {56, 48, 0x35, 0x4D},   {56, 60, 0x36, 0x00},   {56, 72, 0x37, 0x13},
                    {56, 84, 0x38, 0x2A},   {56, 96, 0x39, 0x4D},   {56, 108, 0x3A, 0x00},  {56, 120, 0x3B, 0x13},
                    {86, 50, 0x61, 0x00},   {88, 46, 0x62, 0x10},   {84, 54, 0x63, 0x0E},   {86, 50, 0x64, 0x20},
                    {110, 40, 0x71, 0x80},  {110, 40, 0x72, 0x01},  {112, 84, 0x73, 0x02},  {112, 80, 0x74, 0x80},
                    {136, 20, 0x41, 0x00},  {140, 40, 0x43, 0x40},  {136, 60, 0x45, 0x6B},  {40, 30, 0x05, 0x80},
                    {44, 100, 0x06, 0x00},  {46, 120, 0x07, 0x97},  {159, 70, 0x08, 0x00},  {16, 8, 0x09, 0x00},
                    {20, 167, 0x0A, 0x20},  {70, 3, 0x0B, 0x00},
                };
                for (int n = 0; n < 30; ++n) scene.SetObject(n, objects[n][0], objects[n][1], objects[n][2], objects[n][3]);
                return scene;
            },
            {{REG_LCDC, {{0, 0x93}, {20, 0xB2}, {36, 0x93}, {120, 0x97}, {140, 0x93}}}, {REG_SCX, {{0, 0}, {60, 3}}}},
            MODEL_CONSOLE};
}

// console_picture_midline.s: SCX and BGP written about pixel 56 of every
// line; the cartridge makes pixels 40-87 the same whichever pixel the writes
// land on there, so the expectation takes 56 for both.
PictureCartridge ConsoleMidLineCartridge() {
    PictureCartridge cartridge{"console_picture_midline",
                               [] {
                                   Scene scene = MonoBase();
                                   scene.SetTile(0x8000, {"11111111", "11111111", "11111111", "11111111", "11111111",
                                                          "11111111", "11111111", "11111111"});
                                   // Tile 0 is solid colour 1, and map columns 5-14 (plane pixels
                                   // 40-119) are set to it. Every other cell keeps 1 + col + 7 *
                                   // row.
                                   FillMap(scene, 0x9800, 1, 1, 7);
                                   for (int row = 0; row < 32; ++row)
                                       for (int col = 5; col <= 14; ++col) scene.SetVram(uint16_t(0x9800 + row * 32 + col), 0);
                                   MonoPalette(scene.BgColours[0], 0xE4, CONSOLE_SHADES);
                                   scene.Lcdc = 0x91;
                                   return scene;
                               },
                               {},
                               MODEL_CONSOLE};
    // With SCX 0, screen pixels 40-87 show plane pixels 40-87. With the written coarse SCX of
    // 0x20, they show plane pixels 72-119. Both ranges lie in the solid columns, and colour 1 is
    // shade 1 under both 0xE4 and 0x87 (10 00 01 11), so those pixels look the same on either side
    // of the write.
    cartridge.WritePixel = 56;
    cartridge.AfterWrite = [](Scene& scene) {
        scene.Scx = 0x20;  // SCX 0x24: its coarse part; the fine part stays the line's 0
        MonoPalette(scene.BgColours[0], 0x87, CONSOLE_SHADES);
    };
    return cartridge;
}

// Built once, on the first call, and run in this order by both console tests.
const std::vector<PictureCartridge>& ConsoleCartridges() {
    static const std::vector<PictureCartridge> cartridges = {
        ConsoleWindowCartridge("console_picture_window", false),
        ConsoleWindowCartridge("console_picture_window_colour", true),
        ConsoleObjectsCartridge("console_picture_objects", false),
        ConsoleObjectsCartridge("console_picture_objects_colour", true),
        ConsoleMidLineCartridge(),
    };
    return cartridges;
}

// The Zolvo cartridges. None sets Model, so each keeps MODEL_ZOLVO and runs without a mid-line
// write.
const std::vector<PictureCartridge>& Cartridges() {
    static const std::vector<PictureCartridge> cartridges = {
        {"video_scroll",
         [] {
             Scene scene = MonoBase();
             FillMap(scene, 0x9800, 0, 1, 5);
             scene.Lcdc = 0x91;
             return scene;
         },
         {{REG_SCX, {{0, 0x00}, {20, 0x03}, {40, 0xFD}, {60, 0x85}, {80, 0x07}, {100, 0xF8}, {120, 0x4C}}},
          {REG_SCY, {{0, 0x00}, {30, 0xF3}, {50, 0x80}, {90, 0xC7}}},
          {REG_BGP, {{0, 0xE4}, {50, 0x1B}, {100, 0x2D}}}}},
        {"video_tiles",
         [] {
             Scene scene = MonoBase();
             // Rows step by 16 tiles in the 0x9800 map and by 20 in the 0x9C00 map. LCDC 0x81 and
             // 0x89 clear bit 0x10, so tile numbers are signed from 0x9000 (tile 0x80 at 0x8800).
             // LCDC 0x99 and 0x89 set bit 0x08 to draw the 0x9C00 map.
             FillMap(scene, 0x9800, 0x00, 1, 16);
             FillMap(scene, 0x9C00, 0x70, 1, 20);
             MonoPalette(scene.BgColours[0], 0xE4);
             return scene;
         },
         {{REG_LCDC, {{0, 0x91}, {36, 0x81}, {72, 0x99}, {108, 0x89}}}, {REG_SCY, {{0, 0x00}, {72, 0x20}}}}},
        {"video_window",
         [] {
             Scene scene = MonoBase();
             FillMap(scene, 0x9800, 0x00, 1, 5);
             FillMap(scene, 0x9C00, 0x40, 3, 7);
             MonoPalette(scene.BgColours[0], 0xE4);
             scene.Scx = 5;
             return scene;
         },
         {{REG_WX, {{0, 7}, {16, 0}, {32, 166}, {48, 167}, {64, 3}, {80, 80}, {96, 255}, {112, 8}, {128, 6}}},
          {REG_WY, {{0, 0}, {40, 30}, {70, 200}, {100, 100}}},
          {REG_LCDC, {{0, 0xF1}, {60, 0xB1}, {90, 0xE1}, {120, 0xD1}, {135, 0xF1}}}}},
        {"video_objects",
         [] {
             Scene scene = MonoBase();
             FillMap(scene, 0x9800, 0x00, 1, 5);
             MonoPalette(scene.BgColours[0], 0xE4);
             MonoPalette(scene.ObjColours[0], 0xD2);
             MonoPalette(scene.ObjColours[1], 0x1B);
             scene.Wy = 100;
             scene.Wx = 87;
             // Y 0, X 0 and X 168 make ReferencePixel skip an object outright. X 1 shows only the
             // object's last column, at screen pixel 0.
             const uint8_t objects[][4] = {
                 {16, 8, 0x11, 0x00},  {16, 167, 0x12, 0x20}, {30, 1, 0x13, 0x1F},   // corners, X 1
                 {0, 50, 0x14, 0x00},  {50, 0, 0x15, 0x00},   {50, 168, 0x16, 0x00},  // never drawn
                 {60, 60, 0x20, 0x00}, {62, 56, 0x21, 0x1B},  {58, 63, 0x22, 0x60},   // overlapping
             };
             int n = 0;
             for (const auto& o : objects) scene.SetObject(n++, o[0], o[1], o[2], o[3]);
             const uint8_t twelveAttributes[4] = {0x00, 0x10, 0x20, 0x40};
             // Twelve objects 11 pixels apart on the same lines, cycling through plain, palette 1,
             // X flip and Y flip.
             for (int k = 0; k < 12; ++k)
                 scene.SetObject(n++, 56, uint8_t(20 + 11 * k), uint8_t(0x30 + k), twelveAttributes[k & 3]);
             const uint8_t more[][4] = {
                 {120, 60, 0x50, 0x80}, {120, 76, 0x51, 0x90},  {120, 84, 0x52, 0x80}, {120, 92, 0x53, 0x00},
                 {124, 96, 0x54, 0x80}, {124, 100, 0x55, 0xB0}, {80, 40, 0x41, 0x40},  {100, 120, 0x43, 0x40},
                 {160, 70, 0x44, 0x00}, {159, 30, 0x05, 0x00},  {9, 100, 0x06, 0x00},  {122, 92, 0x57, 0x00},
             };
             for (const auto& o : more) scene.SetObject(n++, o[0], o[1], o[2], o[3]);
             return scene;
         },
         {{REG_LCDC, {{0, 0xB3}, {72, 0xB7}, {100, 0xB1}, {104, 0xB3}}}, {REG_SCX, {{0, 0}, {40, 5}}}}},
        {"video_colour",
         [] {
             Scene scene = MonoBase();
             scene.Colour = true;
             FillTiles(scene, 0x5A, 29, true);
             FillMap(scene, 0x9800, 0x00, 1, 5);
             FillMap(scene, 0x9C00, 0x40, 3, 7);
             FillMap(scene, 0x9800, 0x00, 0x25, 0x0B, true);
             FillMap(scene, 0x9C00, 0x13, 0x31, 0x07, true);
             for (unsigned p = 0; p < 8; ++p)
                 for (unsigned c = 0; c < 4; ++c) {
                     scene.BgColours[p][c] = Rgb15(4 * p + c, 31 - 7 * c, 3 * p + 1);
                     scene.ObjColours[p][c] = Rgb15(31 - p, 9 * c + 2, 31 - 4 * p - c);
                 }
             // Y, X, tile and attribute all follow n. n = 5 gives Y 30, X 25, tile 30 and
             // attribute 0x94 (behind the background, palette 4). n = 9 gives attribute 0x08 after
             // wrapping (bank 1, palette 0).
             for (int n = 0; n < 40; ++n)
                 scene.SetObject(n, uint8_t(10 + 4 * n), uint8_t(5 + 4 * n), uint8_t(6 * n), uint8_t(29 * n + 3));
             scene.Wy = 20;
             scene.Scy = 0x10;
             return scene;
         },
         {{REG_LCDC, {{0, 0xF3}, {50, 0xE7}, {100, 0xBB}}},
          {REG_WX, {{0, 120}, {60, 30}, {100, 120}}},
          {REG_SCX, {{0, 0x0B}, {80, 0xF6}}}}},
    };
    return cartridges;
}

// ---- Running them ---------------------------------------------------------------

constexpr int FRAMES_TO_RUN = 6;

// Runs the cartridge through the machine as a user's load does and returns the
// RGB of the last frame presented after FRAMES_TO_RUN frames.
std::vector<uint8_t> RunCartridge(const std::string& name, const DisplayFormat& format, uint8_t model = MODEL_ZOLVO) {
    FreshMachine();
    SetMachineModel(model);
    UseDisplayFormat(format);
    StartMachine();
    RequestCartridgeLoad(TestRomPath(name).c_str());
    std::vector<uint8_t> frame;
    // Two million passes bound a cartridge that never presents six frames. The frame is copied
    // right after each presentation, so frame holds the last one, and it stays empty if none came.
    for (long pass = 0; pass < 2'000'000 && Recorded.FramesPresented < FRAMES_TO_RUN; ++pass) {
        int before = Recorded.FramesPresented;
        EmulationPass();
        if (Recorded.FramesPresented != before) frame = FrameToRgb(Machine.FrameBuffer);
    }
    // Records a failure but still returns, so a short run also shows up as a picture difference.
    EXPECT_EQ(Recorded.FramesPresented, FRAMES_TO_RUN) << name;
    return frame;
}

std::string DescribeDifferences(const std::vector<uint8_t>& got, const std::vector<uint8_t>& want) {
    // An empty string means the pictures match. A size mismatch, such as an empty picture from a
    // failed run or read, reports only the size. Otherwise, the first six differing pixels are
    // listed as (x, y) with both RGB values, followed by the count.
    if (got.size() != want.size()) return "picture size " + std::to_string(got.size());
    std::string report;
    int differing = 0;
    for (size_t i = 0; i < want.size(); i += 3) {
        if (got[i] == want[i] && got[i + 1] == want[i + 1] && got[i + 2] == want[i + 2]) continue;
        if (differing++ < 6) {
            char text[120];
            size_t pixel = i / 3;
            std::snprintf(text, sizeof text, "(%zu,%zu) got %02x%02x%02x want %02x%02x%02x\n", pixel % SCREEN_WIDTH,
                          pixel / SCREEN_WIDTH, got[i], got[i + 1], got[i + 2], want[i], want[i + 1], want[i + 2]);
            report += text;
        }
    }
    if (differing) report += std::to_string(differing) + " pixels differ\n";
    return report;
}

// Every Zolvo cartridge in every display format, each on a fresh machine with the default model.
TEST(PictureCartridgeTest, EveryCartridgeInEveryFormat) {
    for (const PictureCartridge& cartridge : Cartridges())
        for (const DisplayFormat& format : DISPLAY_FORMATS) {
            std::vector<uint8_t> got = RunCartridge(cartridge.Name, format);
            EXPECT_EQ(DescribeDifferences(got, ExpectedPicture(cartridge, format)), "")
                << cartridge.Name << " in " << format.Name;
        }
}

// As above for the console cartridges, passing each one's model.
TEST(ConsolePictureCartridgeTest, EveryCartridgeInEveryFormat) {
    for (const PictureCartridge& cartridge : ConsoleCartridges())
        for (const DisplayFormat& format : DISPLAY_FORMATS) {
            std::vector<uint8_t> got = RunCartridge(cartridge.Name, format, cartridge.Model);
            EXPECT_EQ(DescribeDifferences(got, ExpectedPicture(cartridge, format)), "")
                << cartridge.Name << " in " << format.Name;
        }
}

// The same pictures through zolvo-headless: its screenshot, read back, and
// its frame hash.
#ifdef ZOLVO_HEADLESS

std::vector<uint8_t> ReadPng(const std::string& path) {
    // Returns an empty vector if the file can't be read, isn't SCREEN_WIDTH x SCREEN_HEIGHT, or
    // fails to decode, so DescribeDifferences reports it by size. PNG_FORMAT_RGB with a row stride
    // of 0 yields packed 3-byte pixels in the same order as ExpectedPicture.
    std::vector<uint8_t> rgb;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return rgb;
    image.format = PNG_FORMAT_RGB;
    if (image.width != unsigned(SCREEN_WIDTH) || image.height != unsigned(SCREEN_HEIGHT)) {
        // After a successful header read, the image holds resources that only
        // png_image_finish_read or png_image_free release.
        png_image_free(&image);
        return rgb;
    }
    rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) rgb.clear();
    return rgb;
}

// Reads the whole file, drops trailing newlines and returns the text after the last remaining one:
// for a, newline, b and two newlines, it returns b. A file that can't be opened gives an empty
// string, which no 16-digit hash equals.
std::string LastLine(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return "";
    std::string text;
    char buffer[4096];
    size_t count;
    while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, count);
    std::fclose(file);
    while (!text.empty() && text.back() == '\n') text.pop_back();
    size_t start = text.rfind('\n');
    return start == std::string::npos ? text : text.substr(start + 1);
}

// FNV-1a, 64 bits, written out here as the published algorithm states it.
std::string ExpectedHash(const std::vector<uint8_t>& bytes) {
    // Hashes the expected RGB bytes and prints 16 zero-padded hex digits. The runner's last output
    // line must therefore be the hash of the same bytes, in the same order, that ExpectedPicture
    // builds.
    uint64_t hash = 14695981039346656037ull;
    for (uint8_t byte : bytes) hash = (hash ^ byte) * 1099511628211ull;
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

// The runner counts frames while the LCD is off too; the console model counts
// them as the console does (70 224 dots each), and its cartridges' set-up,
// with the LCD off, takes about 15 of them.
int HeadlessFrames(const PictureCartridge& cartridge) { return cartridge.Model == MODEL_CONSOLE ? 30 : FRAMES_TO_RUN; }

void CheckHeadlessRuns(const std::vector<PictureCartridge>& cartridges) {
    for (const PictureCartridge& cartridge : cartridges)
        for (const DisplayFormat& format : DISPLAY_FORMATS) {
            // File names carry both the cartridge and the format, so no run reads another's
            // output. Stdout goes to the .txt file, whose last line is taken as the frame hash.
            std::string png = TempDir() + "/" + cartridge.Name + "_" + format.Name + ".png";
            std::string out = TempDir() + "/" + cartridge.Name + "_" + format.Name + ".txt";
            std::string command = std::string("\"") + ZOLVO_HEADLESS + "\" \"" + TestRomPath(cartridge.Name) +
                                  "\" --frames " + std::to_string(HeadlessFrames(cartridge)) + " --bench --model " +
                                  (cartridge.Model == MODEL_CONSOLE ? "console" : "zolvo") + " --pixel-format " +
                                  format.Name + " --screenshot \"" + png + "\" --frame-hash >\"" + out + "\"";
            // ASSERT ends the whole check when the runner fails, skipping the remaining cartridges
            // and formats.
            ASSERT_EQ(std::system(command.c_str()), 0) << command;
            std::vector<uint8_t> want = ExpectedPicture(cartridge, format);
            EXPECT_EQ(DescribeDifferences(ReadPng(png), want), "") << cartridge.Name << " in " << format.Name;
            EXPECT_EQ(LastLine(out), ExpectedHash(want))
                << cartridge.Name << " in " << format.Name;
        }
}

TEST(PictureCartridgeTest, HeadlessScreenshotAndHashInEveryFormat) { CheckHeadlessRuns(Cartridges()); }

TEST(ConsolePictureCartridgeTest, HeadlessScreenshotAndHashInEveryFormat) { CheckHeadlessRuns(ConsoleCartridges()); }

#endif

}  // namespace
