// The demo cartridge's picture, run in this process through the same load road
// as the headless runner, in both images, with the frame in xrgb8888 so that a
// pixel is its palette colour with each 5-bit channel times 8. The expected
// pixels follow from the demo's pictures and palettes (demo/make_graphics.py)
// and the machine's rules for objects, windows and palettes:
// - the player (object 0, 8x16) starts at OAM X 0x50, Y 0x60: screen 72, 80;
//   row 2 of the kid is ".31.1.3.", row 7 "31222213" (colour numbers);
// - colour machine: the player uses object palette = scheme, the background
//   the scheme's palettes; monochrome: OBP0 0xE4, OBP1 0x90 for odd schemes,
//   BGP 0xE4 / 0xE5 / 0x1B / 0x90 by scheme, shades white 0x7FFF, light grey
//   0x4210, dark grey 0x2108, black;
// - the status bar is the window from line 128, tile row 0 of its first text
//   row holds the scores; its text is colour 0 on colour 2 of palette 7.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/emulation_loop.h"
#include "door/machine_door.h"
#include "core/machine_state.h"
#include "door/battery_save.h"
#include "support/test_support.h"
#include "video/pixel_format.h"

namespace fs = std::filesystem;

namespace {

struct KeyAt {
    int Frame;
    int Key;
    uint8_t Level;  // 0 pressed, 1 released
};

// The colours one image shows, as xrgb8888 values.
struct DemoLook {
    const char* File;
    uint32_t Skin, Shirt, Outline;   // the player's colours 1-3, scheme 0
    uint32_t SchemeOneShirt;         // the player's colour 2 in scheme 1
    uint32_t SkyDay, SkySchemeOne;   // background colour 0 of the sky band
    uint32_t BarText, Bar;           // status bar colours 0 and 2
    uint32_t Foam, Water;            // colours 3 and 0 of the water band
};

constexpr uint32_t Rgb(uint32_t r5, uint32_t g5, uint32_t b5) { return (r5 * 8) << 16 | (g5 * 8) << 8 | (b5 * 8); }
constexpr uint32_t WHITE = Rgb(31, 31, 31), LIGHT = Rgb(16, 16, 16), DARK = Rgb(8, 8, 8), BLACK = 0;

const DemoLook LOOKS[] = {
    {"zolvo-demo.gbc", Rgb(31, 25, 19), Rgb(28, 4, 4), Rgb(4, 2, 2), Rgb(4, 10, 30), Rgb(19, 25, 31),
     Rgb(31, 19, 10), Rgb(31, 31, 24), Rgb(3, 4, 14), Rgb(31, 31, 31), Rgb(26, 31, 31)},
    // OBP0 0xE4: 1 light, 2 dark, 3 black; OBP1 0x90: 2 -> light; BGP 0xE4
    // then 0xE5 (colour 0 -> light grey).
    {"zolvo-demo-mono.gb", LIGHT, DARK, BLACK, LIGHT, WHITE, LIGHT, WHITE, DARK, BLACK, WHITE},
};

void PrintTo(const DemoLook& look, std::ostream* out) { *out << look.File; }

std::string CopyDemo(const char* file) {
    std::string target = TempDir() + "/" + file;
    fs::remove(target);
    fs::copy_file(std::string(ZOLVO_BINARY_DIR) + "/demo/" + file, target);
    return target;
}

// Loads the cartridge as a user's load does and runs until `frames` frames
// were presented; `keys` are applied when their frame count is reached.
void RunDemo(const std::string& rom, int frames, const std::vector<KeyAt>& keys = {}) {
    FreshMachine();
    SetDisplayFormat(32, 0xFF0000, 0x00FF00, 0x0000FF, 640);
    StartMachine();
    RequestCartridgeLoad(rom.c_str());
    size_t next = 0;
    while (Recorded.FramesPresented < frames) {
        while (next < keys.size() && keys[next].Frame <= Recorded.FramesPresented) {
            Machine.JoypadKeys[keys[next].Key].store(keys[next].Level);
            ++next;
        }
        EmulationPass();
    }
}

// Continues the running demo until `frames` frames in all were presented.
void RunOn(int frames) {
    while (Recorded.FramesPresented < frames) EmulationPass();
}

uint32_t Pixel(int x, int y) {
    uint32_t value;
    std::memcpy(&value, &Machine.FrameBuffer[y * Machine.FramePitch + x * 4], 4);
    return value & 0xFFFFFF;
}

std::vector<uint32_t> Row(int x, int y, int count) {
    std::vector<uint32_t> row;
    for (int i = 0; i < count; ++i) row.push_back(Pixel(x + i, y));
    return row;
}

class DemoPicture : public ::testing::TestWithParam<DemoLook> {
protected:
    void SetUp() override { BatterySavesEnabled = false; }
    void TearDown() override { BatterySavesEnabled = true; }
};

TEST_P(DemoPicture, ThePlayerStandsWhereItStarts) {
    const DemoLook& c = GetParam();
    RunDemo(CopyDemo(c.File), 20);
    std::vector<uint32_t> belt = {c.Outline, c.Skin, c.Shirt, c.Shirt, c.Shirt, c.Shirt, c.Skin, c.Outline};
    EXPECT_EQ(Row(72, 80 + 7, 8), belt);
    EXPECT_EQ(Pixel(72 + 2, 80 + 2), c.Skin);  // facing right: the eye row as drawn
    EXPECT_EQ(Pixel(72 + 4, 80 + 2), c.Skin);
}

// Right held from frame 30 to 90: 60 pixels to the right, still facing right.
// Left held for 20 frames: 20 pixels left, drawn mirrored.
TEST_P(DemoPicture, TheArrowsMoveAndTurnThePlayer) {
    const DemoLook& c = GetParam();
    std::vector<uint32_t> belt = {c.Outline, c.Skin, c.Shirt, c.Shirt, c.Shirt, c.Shirt, c.Skin, c.Outline};

    RunDemo(CopyDemo(c.File), 100, {{30, KEY_RIGHT, 0}, {90, KEY_RIGHT, 1}});
    EXPECT_EQ(Row(132, 87, 8), belt);
    EXPECT_EQ(Pixel(132 + 2, 82), c.Skin);
    EXPECT_NE(Row(72, 87, 8), belt);

    RunDemo(CopyDemo(c.File), 60, {{30, KEY_LEFT, 0}, {50, KEY_LEFT, 1}});
    EXPECT_EQ(Row(52, 87, 8), belt);
    // ".31.1.3." mirrored is ".3.1.13.": outline at 1 and 6, skin at 3 and 5
    EXPECT_EQ(Pixel(52 + 1, 82), c.Outline);
    EXPECT_EQ(Pixel(52 + 3, 82), c.Skin);
    EXPECT_EQ(Pixel(52 + 5, 82), c.Skin);
    EXPECT_EQ(Pixel(52 + 6, 82), c.Outline);
}

// Select: the robot, whose row 7 is "..3223..".
TEST_P(DemoPicture, SelectChangesTheCharacter) {
    const DemoLook& c = GetParam();
    RunDemo(CopyDemo(c.File), 40, {{30, KEY_SELECT, 0}, {31, KEY_SELECT, 1}});
    EXPECT_EQ(Row(72 + 2, 87, 4), (std::vector<uint32_t>{c.Outline, c.Shirt, c.Shirt, c.Outline}));
}

// B: scheme 1 recolours the sky (line 0 is sky everywhere) and the player.
TEST_P(DemoPicture, BChangesThePalettes) {
    const DemoLook& c = GetParam();
    RunDemo(CopyDemo(c.File), 40);
    EXPECT_EQ(Pixel(0, 0), c.SkyDay);
    EXPECT_EQ(Pixel(159, 7), c.SkyDay);
    RunDemo(CopyDemo(c.File), 40, {{30, KEY_B, 0}, {31, KEY_B, 1}});
    EXPECT_EQ(Pixel(0, 0), c.SkySchemeOne);
    EXPECT_EQ(Pixel(159, 7), c.SkySchemeOne);
    EXPECT_EQ(Pixel(72 + 2, 87), c.SchemeOneShirt);
}

// The best score read from battery RAM shows in the status bar: the last
// digit of "BEST" (window column 19) is a 3, whose top row "11111" is text
// at tile pixel 1, where a 0 (".111.") has bar; the score's last digit
// (column 9) is a 0.
TEST_P(DemoPicture, TheStatusBarShowsTheSavedBestScore) {
    const DemoLook& c = GetParam();
    std::string rom = CopyDemo(c.File);
    RunDemo(rom, 5);
    EXPECT_EQ(Pixel(152 + 1, 128), c.Bar);
    EXPECT_EQ(Pixel(72 + 1, 128), c.Bar);

    std::string save(8192, '\0');
    save.replace(0, 7, std::string("ZLV1\x03\x00\x59", 7));
    std::ofstream(fs::path(rom).replace_extension(".sav"), std::ios::binary) << save;
    BatterySavesEnabled = true;
    RunDemo(rom, 5);
    EXPECT_EQ(Pixel(152 + 1, 128), c.BarText);
    EXPECT_EQ(Pixel(152 + 2, 128), c.BarText);
    EXPECT_EQ(Pixel(72 + 1, 128), c.Bar);
    EXPECT_EQ(Pixel(72 + 2, 128), c.BarText);
}

// The water surface (tile 7) gets its next animation frame every 8 frames:
// by HBlank transfers on the colour machine, by copying on the monochrome
// one. Its top row in the four frames, colour 3 foam on colour 0:
TEST_P(DemoPicture, TheWaterMovesEveryEightFrames) {
    const DemoLook& c = GetParam();
    const char* tops[4] = {"33....33", "333....3", "3333....", ".3333..."};
    RunDemo(CopyDemo(c.File), 40);
    std::vector<int> seen;
    for (int frame = 40; frame < 72; ++frame) {
        RunOn(frame + 1);
        // The scroll of the frame just presented; tile columns start where
        // (x + SCX) is a multiple of 8.
        int x0 = (8 - (Machine.MemoryImage[0xFF43] & 7)) & 7;
        int found = -1;
        for (int k = 0; k < 4; ++k) {
            std::vector<uint32_t> expected;
            for (int i = 0; i < 8; ++i) expected.push_back(tops[k][i] == '3' ? c.Foam : c.Water);
            if (Row(x0, 112, 8) == expected) found = k;
        }
        ASSERT_NE(found, -1) << "frame " << frame;
        seen.push_back(found);
    }
    // Four runs of eight equal frames, each the next animation frame.
    int changes = 0;
    for (size_t i = 1; i < seen.size(); ++i) {
        if (seen[i] == seen[i - 1]) continue;
        EXPECT_EQ(seen[i], (seen[i - 1] + 1) % 4) << "frame " << 40 + i;
        ++changes;
    }
    EXPECT_GE(changes, 3);
    EXPECT_LE(changes, 4);
    for (size_t i = 0; i + 8 <= seen.size(); ++i) {
        int runChanges = 0;
        for (size_t j = i + 1; j < i + 8; ++j) runChanges += seen[j] != seen[j - 1];
        EXPECT_LE(runChanges, 1) << "frame " << 40 + i;
    }
}

INSTANTIATE_TEST_SUITE_P(BothImages, DemoPicture, ::testing::ValuesIn(LOOKS),
                         [](const ::testing::TestParamInfo<DemoLook>& info) {
                             return std::string(info.param.File).find("mono") != std::string::npos ? "Monochrome"
                                                                                                   : "Colour";
                         });

}  // namespace
