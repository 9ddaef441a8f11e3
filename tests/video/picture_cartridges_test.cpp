// The picture cartridges (tests/roms/video_*.s) run through the whole machine,
// in every display format, against pictures built from a description of what
// each cartridge sets up. The descriptions repeat, in C++, the scene each
// cartridge's comments state: tile data, maps, objects, palettes and the
// per-line register bands it writes in the HBlank before each line.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "core/emulation_loop.h"
#include "core/machine_state.h"
#include "core/reset.h"
#include "cpu/opcode.h"
#include "headless/frame_output.h"
#include "support/test_support.h"
#include "video/picture_reference.h"
#include "video/pixel_format.h"

namespace {

// ---- Describing a cartridge's scene -----------------------------------------

// Byte n of 0x8000-0x97FF is start + n * step + (n >> 8), as the cartridges
// fill it (video_common.inc).
void FillTiles(Scene& scene, uint8_t start, uint8_t step, bool bank1 = false) {
    uint8_t value = start;
    for (unsigned address = 0x8000; address < 0x9800; ++address) {
        scene.SetVram(uint16_t(address), value, bank1);
        value = uint8_t(value + step);
        if (((address + 1) & 0xFF) == 0) ++value;
    }
}

// Cell (col, row) of the map at `base` = start + col * colStep + row * rowStep.
void FillMap(Scene& scene, uint16_t base, uint8_t start, uint8_t colStep, uint8_t rowStep, bool bank1 = false) {
    for (int row = 0; row < 32; ++row)
        for (int col = 0; col < 32; ++col)
            scene.SetVram(uint16_t(base + row * 32 + col), uint8_t(start + col * colStep + row * rowStep), bank1);
}

void MonoPalette(uint16_t (&colours)[4], uint8_t value) {
    for (int c = 0; c < 4; ++c) colours[c] = SHADE_COLOURS[(value >> (2 * c)) & 3];
}

// A register value from line First on, until the next band.
struct Band {
    int First;
    uint8_t Value;
};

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

struct PictureCartridge {
    const char* Name;
    std::function<Scene()> Base;     // the scene as set up before the LCD goes on
    std::vector<LineRegister> Lines;  // registers the cartridge rewrites per line
};

Scene SceneForLine(const PictureCartridge& cartridge, const Scene& base, int line) {
    Scene scene = base;
    for (const LineRegister& reg : cartridge.Lines) SetRegister(scene, reg.Address, ValueForLine(reg, line));
    return scene;
}

// The expected picture as 8-bit RGB after the trip through `format`.
std::vector<uint8_t> ExpectedPicture(const PictureCartridge& cartridge, const DisplayFormat& format) {
    Scene base = cartridge.Base();
    std::vector<uint8_t> rgb;
    rgb.reserve(size_t(SCREEN_WIDTH) * SCREEN_HEIGHT * 3);
    for (int line = 0; line < SCREEN_HEIGHT; ++line) {
        Scene scene = SceneForLine(cartridge, base, line);
        for (int x = 0; x < SCREEN_WIDTH; ++x) {
            std::array<uint8_t, 3> pixel = ExpectedRgb8(format, ReferencePixel(scene, x, line));
            rgb.insert(rgb.end(), pixel.begin(), pixel.end());
        }
    }
    return rgb;
}

// ---- The cartridges -----------------------------------------------------------

Scene MonoBase() {
    Scene scene;
    FillTiles(scene, 7, 13);
    return scene;
}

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
    };
    return cartridges;
}

// ---- Running them ---------------------------------------------------------------

constexpr int FRAMES_TO_RUN = 6;

// Runs the cartridge through the machine as a user's load does and returns the
// RGB of the last frame presented after FRAMES_TO_RUN frames.
std::vector<uint8_t> RunCartridge(const std::string& name, const DisplayFormat& format) {
    FreshMachine();
    if (Machine.OpcodeTable[0] == nullptr) BuildOpcodeTable();
    UseDisplayFormat(format);
    BuildTileDecodeTable();
    ResetMachine();
    Machine.Paused.store(1);
    StoreSharedPath(Machine.RomPath, TestRomPath(name).c_str());
    Machine.LoadPending.store(1, std::memory_order_release);
    std::vector<uint8_t> frame;
    for (long pass = 0; pass < 2'000'000 && Recorded.FramesPresented < FRAMES_TO_RUN; ++pass) {
        int before = Recorded.FramesPresented;
        EmulationPass();
        if (Recorded.FramesPresented != before) frame = FrameToRgb(Machine.FrameBuffer);
    }
    EXPECT_EQ(Recorded.FramesPresented, FRAMES_TO_RUN) << name;
    return frame;
}

std::string DescribeDifferences(const std::vector<uint8_t>& got, const std::vector<uint8_t>& want) {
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

TEST(PictureCartridgeTest, EveryCartridgeInEveryFormat) {
    for (const PictureCartridge& cartridge : Cartridges())
        for (const DisplayFormat& format : DISPLAY_FORMATS) {
            std::vector<uint8_t> got = RunCartridge(cartridge.Name, format);
            EXPECT_EQ(DescribeDifferences(got, ExpectedPicture(cartridge, format)), "")
                << cartridge.Name << " in " << format.Name;
        }
}

// The same pictures through zolvo-headless: its screenshot, read back, and
// its frame hash.
#ifdef ZOLVO_HEADLESS

std::vector<uint8_t> ReadPng(const std::string& path) {
    std::vector<uint8_t> rgb;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return rgb;
    image.format = PNG_FORMAT_RGB;
    if (image.width != unsigned(SCREEN_WIDTH) || image.height != unsigned(SCREEN_HEIGHT)) {
        png_image_free(&image);
        return rgb;
    }
    rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) rgb.clear();
    return rgb;
}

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
    uint64_t hash = 14695981039346656037ull;
    for (uint8_t byte : bytes) hash = (hash ^ byte) * 1099511628211ull;
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

TEST(PictureCartridgeTest, HeadlessScreenshotAndHashInEveryFormat) {
    for (const PictureCartridge& cartridge : Cartridges())
        for (const DisplayFormat& format : DISPLAY_FORMATS) {
            std::string png = TempDir() + "/" + cartridge.Name + "_" + format.Name + ".png";
            std::string out = TempDir() + "/" + cartridge.Name + "_" + format.Name + ".txt";
            std::string command = std::string("\"") + ZOLVO_HEADLESS + "\" \"" + TestRomPath(cartridge.Name) +
                                  "\" --frames " + std::to_string(FRAMES_TO_RUN) + " --bench --pixel-format " +
                                  format.Name + " --screenshot \"" + png + "\" --frame-hash >\"" + out + "\"";
            ASSERT_EQ(std::system(command.c_str()), 0) << command;
            std::vector<uint8_t> want = ExpectedPicture(cartridge, format);
            EXPECT_EQ(DescribeDifferences(ReadPng(png), want), "") << cartridge.Name << " in " << format.Name;
            EXPECT_EQ(LastLine(out), ExpectedHash(want))
                << cartridge.Name << " in " << format.Name;
        }
}

#endif

}  // namespace
