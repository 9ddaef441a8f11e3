// The console model's line renderer against the console's rules written out
// pixel by pixel (console_picture_reference.h), in every display format:
// object limit and priority, LCDC bit 0, the window's line counter and WX
// edges, 8x16 objects, the colour attributes' priority, and writes in the
// middle of a line.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/machine_state.h"
#include "core/state_stream.h"
#include "support/test_support.h"
#include "video/console_picture_reference.h"
#include "video/console_renderer.h"
#include "video/picture_reference.h"
#include "video/pixel_format.h"

namespace {

using SceneForLine = std::function<Scene(int line)>;

void PrepareMachine(const DisplayFormat& format) {
    FreshMachine();
    BuildTileDecodeTable();
    UseDisplayFormat(format);
    Machine.Model = MODEL_CONSOLE;
}

// A frame as the LCD draws it: each line's scene loaded before its mode 2,
// then the line drawn to each of `stops` and finished.
void DrawFrame(const SceneForLine& sceneForLine, const std::vector<int>& stops = {}) {
    ConsoleFrameStarts();
    for (int line = 0; line < SCREEN_HEIGHT; ++line) {
        LoadScene(sceneForLine(line));
        ConsoleLineStarts(uint8_t(line));
        for (int x : stops) ConsoleDrawLineTo(x);
        ConsoleFinishLine();
    }
}

// The busy scene on either console, with the colour console's attributes
// covering every combination of palette, bank, flips and priority.
Scene Base(bool colour) {
    Scene scene = BusyScene();
    scene.Colour = colour;
    if (colour)
        for (int i = 0x1800; i < 0x2000; ++i) scene.Vram1[i] = uint8_t(i * 37 + (i >> 5));
    return scene;
}

struct FrameCase {
    const char* Name;
    std::function<void(Scene&)> Change;           // the whole frame's scene
    std::function<void(Scene&, int)> PerLine;     // then each line's own registers (may be null)
};

const std::vector<FrameCase>& FrameCases() {
    static const std::vector<FrameCase> cases = {
        {"ten objects a line, those at X 0 and X 200 counting",
         [](Scene& s) {
             s.Lcdc |= 0x02;
             s.SetObject(0, 56, 0, 0x21, 0x00);    // lines 40-47, never shown
             s.SetObject(1, 58, 200, 0x22, 0x00);  // lines 42-49, never shown
             for (int n = 2; n < 14; ++n) s.SetObject(n, uint8_t(52 + (n & 3)), uint8_t(10 + 12 * n), uint8_t(0x30 + n), 0x00);
         },
         nullptr},
        {"overlapping objects: X then index on monochrome, index on colour",
         [](Scene& s) {
             s.Lcdc |= 0x02;
             s.SetObject(3, 60, 50, 0x61, 0x00);
             s.SetObject(7, 62, 46, 0x62, 0x10);
             s.SetObject(9, 58, 54, 0x63, 0x00);
             s.SetObject(20, 60, 50, 0x64, 0x20);  // same X as entry 3, which wins on both
             s.SetObject(21, 90, 70, 0x65, 0x00);
             s.SetObject(22, 90, 66, 0x66, 0x00);
         },
         nullptr},
        {"a top object behind the background hides the objects beneath it",
         [](Scene& s) {
             s.Lcdc |= 0x02;
             s.SetObject(0, 40, 40, 0x71, 0x80);
             s.SetObject(1, 40, 40, 0x72, 0x00);
             s.SetObject(5, 80, 60, 0x73, 0x80);  // monochrome: on top of entry 4 by its smaller X
             s.SetObject(4, 80, 62, 0x74, 0x00);
         },
         nullptr},
        {"LCDC bit 0 clear",
         [](Scene& s) {
             s.Lcdc = 0xA2;
             s.Wx = 60;
             s.Wy = 30;
             for (int n = 0; n < 10; ++n) s.SetObject(n, uint8_t(20 + 12 * n), uint8_t(8 + 15 * n), uint8_t(0x40 + n), uint8_t(n & 1 ? 0x80 : 0x00));
         },
         nullptr},
        {"8x16 objects ignore tile bit 0 and mirror all 16 rows",
         [](Scene& s) {
             s.Lcdc |= 0x06;
             s.SetObject(0, 16, 8, 0x41, 0x00);
             s.SetObject(1, 50, 30, 0x43, 0x40);
             s.SetObject(2, 1, 50, 0x45, 0x00);    // only row 15, on line 0
             s.SetObject(3, 159, 70, 0x47, 0x60);  // only its first row, mirrored: row 15 of tile 0x46-0x47
         },
         nullptr},
        {"background priority from OAM bit 7 and the map attribute",
         [](Scene& s) {
             s.Lcdc |= 0x02;
             for (int n = 0; n < 40; ++n)
                 s.SetObject(n, uint8_t(10 + 4 * n), uint8_t(5 + 4 * n), uint8_t(6 * n), uint8_t(n * 29 + 3));
         },
         nullptr},
        {"the window's counter steps only on the lines it is drawn",
         [](Scene& s) {
             s.Lcdc |= 0x20;
             s.Wy = 10;
         },
         [](Scene& s, int line) {
             s.Wx = line >= 20 && line < 40 ? 167 : 30;
             if (line >= 50 && line < 60) s.Lcdc &= uint8_t(~0x20);
             if (line >= 60) s.Wy = 70;  // the colour console finds its Y condition again here
         }},
        {"window WX 0 moves left by the fine scroll",
         [](Scene& s) {
             s.Lcdc |= 0x20;
             s.Wx = 0;
             s.Wy = 3;
         },
         [](Scene& s, int line) { s.Scx = uint8_t(line * 5); }},
        {"window WX 1-6",
         [](Scene& s) {
             s.Lcdc |= 0x20;
             s.Wy = 0;
         },
         [](Scene& s, int line) {
             s.Wx = uint8_t(1 + line % 6);
             s.Scx = uint8_t(line * 3);
         }},
        {"window WX 166",
         [](Scene& s) {
             s.Lcdc |= 0x20;
             s.Wy = 20;
         },
         [](Scene& s, int line) { s.Wx = line < 40 || (line >= 60 && line < 62) ? 166 : 80; }},
        {"window map and signed tiles, WY met only at a line's start",
         [](Scene& s) {
             s.Lcdc = 0xE3;
             s.Wx = 50;
             s.SetObject(0, 100, 60, 0x05, 0x80);
         },
         [](Scene& s, int line) { s.Wy = line < 50 ? 144 : line < 60 ? 0 : 90; }},
    };
    return cases;
}

SceneForLine CaseScenes(const FrameCase& c, bool colour) {
    Scene base = Base(colour);
    c.Change(base);
    return [base, c](int line) {
        Scene scene = base;
        if (c.PerLine) c.PerLine(scene, line);
        return scene;
    };
}

TEST(ConsoleRendererTest, FramesFollowTheRulesInEveryFormat) {
    for (const FrameCase& c : FrameCases())
        for (bool colour : {false, true}) {
            SceneForLine scenes = CaseScenes(c, colour);
            std::vector<uint16_t> expected = ConsoleReferenceFrame(scenes);
            for (const DisplayFormat& format : DISPLAY_FORMATS) {
                PrepareMachine(format);
                DrawFrame(scenes);
                EXPECT_EQ(CompareFrame(format, expected), "") << c.Name << (colour ? ", colour" : ", monochrome");
            }
        }
}

// Drawing a line in many runs with nothing changed between them gives the
// line one run gives, whatever pixels the runs stop at.
TEST(ConsoleRendererTest, RunsWithoutWritesDrawTheSameLine) {
    for (bool colour : {false, true}) {
        Scene scene = Base(colour);
        scene.Lcdc |= 0x22;
        scene.Scx = 5;
        scene.Wx = 84;
        scene.Wy = 0;
        for (int n = 0; n < 10; ++n) scene.SetObject(n, 30, uint8_t(3 + 17 * n), uint8_t(n * 7), uint8_t(n * 0x24));
        std::vector<uint16_t> expected = ConsoleReferenceFrame([&](int) { return scene; });
        for (const std::vector<int>& stops : {std::vector<int>{1, 2, 3, 11, 77, 78, 79, 80, 81, 159},
                                              std::vector<int>{3, 3, 0, 8, 16, 24, 100, 170}}) {
            PrepareMachine(DISPLAY_FORMATS[1]);
            DrawFrame([&](int) { return scene; }, stops);
            EXPECT_EQ(CompareFrame(DISPLAY_FORMATS[1], expected), "") << (colour ? "colour" : "monochrome");
        }
    }
}

// A write in the middle of a line: line 20 drawn up to pixel `at` with one
// scene, the rest with another.
std::vector<uint32_t> LineWithWriteAt(const Scene& before, const Scene& after, int at) {
    ConsoleFrameStarts();
    LoadScene(before);
    ConsoleLineStarts(20);
    ConsoleDrawLineTo(at);
    LoadScene(after);
    ConsoleFinishLine();
    std::vector<uint32_t> row;
    for (int x = 0; x < SCREEN_WIDTH; ++x) row.push_back(FramePixel(x, 20));
    return row;
}

// SCX: its fine part is the one the line began with; its coarse part reaches
// the tiles whose first pixel is drawn after the write (a tile begun keeps
// the row it fetched).
TEST(ConsoleRendererTest, MidLineScxReachesTheTilesBegunAfterIt) {
    PrepareMachine(DISPLAY_FORMATS[3]);
    Scene before = Base(false);
    before.Scx = 0x03;
    Scene after = before;
    after.Scx = 0x2D;  // coarse 5, fine 5 (not taken)
    Scene afterAsDrawn = before;
    afterAsDrawn.Scx = 0x2B;  // coarse 5 with the line's fine 3
    ConsoleWindowTrack track;
    ConsoleLinePixels old = ConsoleReferenceLine(before, 20, track);
    ConsoleLinePixels changed = ConsoleReferenceLine(afterAsDrawn, 20, track);
    for (int at : {0, 4, 5, 6, 13, 80, 159}) {
        std::vector<uint32_t> row = LineWithWriteAt(before, after, at);
        for (int x = 0; x < SCREEN_WIDTH; ++x) {
            // Pixel x belongs to the tile whose first pixel on screen is
            // x - (x + 3) mod 8 (the first tile's is pixel 0).
            int tileFirst = std::max(0, x - (x + 3) % 8);
            uint16_t want = tileFirst < at ? old.Colour[x] : changed.Colour[x];
            ASSERT_EQ(row[x], ExpectedDisplayValue(DISPLAY_FORMATS[3], want)) << "write at " << at << ", x " << x;
        }
    }
}

// BGP (the background palette, as the monochrome console's conversion leaves
// it): from the very pixel drawn after the write.
TEST(ConsoleRendererTest, MidLineBgpReachesThePixelsAfterIt) {
    for (const DisplayFormat& format : DISPLAY_FORMATS) {
        PrepareMachine(format);
        Scene before = Base(false);
        before.Scx = 6;
        for (int c = 0; c < 4; ++c) before.BgColours[0][c] = SHADE_COLOURS[c];          // BGP 0xE4
        Scene after = before;
        for (int c = 0; c < 4; ++c) after.BgColours[0][c] = SHADE_COLOURS[3 - c];       // BGP 0x1B
        ConsoleWindowTrack track;
        ConsoleLinePixels old = ConsoleReferenceLine(before, 20, track);
        ConsoleLinePixels changed = ConsoleReferenceLine(after, 20, track);
        for (int at : {1, 7, 8, 99}) {
            std::vector<uint32_t> row = LineWithWriteAt(before, after, at);
            for (int x = 0; x < SCREEN_WIDTH; ++x)
                ASSERT_EQ(row[x], ExpectedDisplayValue(format, x < at ? old.Colour[x] : changed.Colour[x]))
                    << format.Name << " write at " << at << ", x " << x;
        }
    }
}

// What the LCD's timing asks of the line: its objects in OAM order and where
// the window starts.
TEST(ConsoleRendererTest, TellsTheLcdTheLinesObjectsAndWindow) {
    PrepareMachine(DISPLAY_FORMATS[3]);
    Scene scene = Base(false);
    scene.Lcdc |= 0x22;
    for (int n = 0; n < 12; ++n) scene.SetObject(n, 37, uint8_t(160 - 10 * n), 0, 0);  // lines 21-28
    scene.SetObject(12, 60, 9, 0, 0);
    scene.Wy = 30;
    scene.Wx = 90;
    LoadScene(scene);
    ConsoleFrameStarts();
    ConsoleLineStarts(28);
    EXPECT_EQ(ConsoleLineObjectCount(), 10);
    for (int n = 0; n < 10; ++n) EXPECT_EQ(ConsoleLineObjectX(n), 160 - 10 * n);
    EXPECT_EQ(ConsoleWindowStartX(), -1);  // WY not yet met
    ConsoleFinishLine();
    ConsoleLineStarts(30);
    EXPECT_EQ(ConsoleLineObjectCount(), 0);
    EXPECT_EQ(ConsoleWindowStartX(), 83);  // due at WX - 7
    ConsoleDrawLineTo(100);
    EXPECT_EQ(ConsoleWindowStartX(), 83);  // started there
    ConsoleFinishLine();
    Machine.MemoryImage[REG_WX] = 3;
    ConsoleLineStarts(31);
    EXPECT_EQ(ConsoleWindowStartX(), 0);   // from the first pixel
    ConsoleDrawLineTo(10);
    Machine.MemoryImage[REG_WX] = 5;       // too late: pixel 0 is past
    EXPECT_EQ(ConsoleWindowStartX(), 0);
    ConsoleFinishLine();
    ConsoleLineStarts(44);
    EXPECT_EQ(ConsoleLineObjectCount(), 1);
    EXPECT_EQ(ConsoleLineObjectX(0), 9);
}

// A state taken in the middle of a line carries the renderer's fields: the
// line finishes after a load as it would have.
TEST(ConsoleRendererTest, AStateInTheMiddleOfALineFinishesIt) {
    PrepareMachine(DISPLAY_FORMATS[3]);
    Scene scene = Base(true);
    scene.Lcdc |= 0x22;
    scene.Scx = 3;
    scene.Wx = 40;
    scene.Wy = 0;
    for (int n = 0; n < 10; ++n) scene.SetObject(n, 40, uint8_t(3 + 17 * n), uint8_t(n * 7), uint8_t(n * 0x24));
    std::vector<uint16_t> expected = ConsoleReferenceFrame([&](int) { return scene; });
    LoadScene(scene);
    ConsoleFrameStarts();
    for (int line = 0; line < 30; ++line) {
        ConsoleLineStarts(uint8_t(line));
        ConsoleFinishLine();
    }
    ConsoleLineStarts(30);
    ConsoleDrawLineTo(45);  // in the middle of the window's first tile
    std::vector<uint8_t> saved;
    StateStream out = SavingStream(saved);
    WalkConsoleRendererState(out);
    // Another line drawn over the renderer's fields, then the state loaded.
    scene.Lcdc &= uint8_t(~0x20);
    LoadScene(scene);
    ConsoleLineStarts(31);
    ConsoleDrawLineTo(100);
    scene.Lcdc |= 0x20;
    LoadScene(scene);
    StateStream in = LoadingStream(saved.data(), saved.size());
    WalkConsoleRendererState(in);
    EXPECT_EQ(in.Position, saved.size());
    ConsoleFinishLine();
    for (int x = 0; x < SCREEN_WIDTH; ++x)
        ASSERT_EQ(FramePixel(x, 30), ExpectedDisplayValue(DISPLAY_FORMATS[3], expected[30 * SCREEN_WIDTH + x])) << x;
}

}  // namespace
