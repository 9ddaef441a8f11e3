// The scanline renderer against the pixel-by-pixel reference, in every display
// format, plus the column-by-column behaviour within a line.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/machine_state.h"
#include "support/test_support.h"
#include "video/picture_reference.h"
#include "video/pixel_format.h"
#include "video/renderer.h"

namespace {

void PrepareMachine(const DisplayFormat& format) {
    FreshMachine();
    BuildTileDecodeTable();
    UseDisplayFormat(format);
}

// One line as the machine draws it: `columns` tile columns during pixel
// transfer, then the rest at the start of HBlank.
void RenderLine(int line, int columns) {
    for (int c = 0; c < columns; ++c) RenderTileColumn(uint8_t(line), uint16_t(c));
    FinishScanline(uint8_t(line));
}

void RenderFrame(int columns) {
    for (int line = 0; line < SCREEN_HEIGHT; ++line) RenderLine(line, columns);
}

struct SceneCase {
    const char* Name;
    std::function<void(Scene&)> Change;
};

// Fills both maps' attribute bytes with every combination of palette, bank
// and flips (bit 7 too, which the renderer ignores).
void ColourAttributes(Scene& scene) {
    scene.Colour = true;
    for (int i = 0x1800; i < 0x2000; ++i) scene.Vram1[i] = uint8_t(i * 37 + (i >> 5));
}

void ObjectsOn(Scene& scene) { scene.Lcdc |= 0x02; }

const std::vector<SceneCase>& SceneCases() {
    static const std::vector<SceneCase> cases = {
        {"plain background", [](Scene&) {}},
        {"fine scroll 3", [](Scene& s) { s.Scx = 3; }},
        {"scroll wraps right and down", [](Scene& s) { s.Scx = 0xFB; s.Scy = 200; }},
        {"scroll 0xF8 by whole tiles", [](Scene& s) { s.Scx = 0xF8; s.Scy = 0xFF; }},
        {"signed tile addressing", [](Scene& s) { s.Lcdc = 0x81; }},
        {"background map at 0x9C00", [](Scene& s) { s.Lcdc = 0x99; s.Scx = 77; s.Scy = 33; }},
        {"LCDC bit 0 is not consulted", [](Scene& s) { s.Lcdc = 0x90; }},
        {"colour attributes", [](Scene& s) { ColourAttributes(s); s.Scx = 13; }},
        {"colour attributes, signed addressing", [](Scene& s) { ColourAttributes(s); s.Lcdc = 0x81; }},
        {"window from the first line, WX 7", [](Scene& s) { s.Lcdc |= 0x20; s.Wx = 7; s.Wy = 0; }},
        {"window WX 166 shows one pixel", [](Scene& s) { s.Lcdc |= 0x20; s.Wx = 166; s.Wy = 30; }},
        {"window WX 167 shows none", [](Scene& s) { s.Lcdc |= 0x20; s.Wx = 167; s.Wy = 0; }},
        {"window WX 0 starts at window pixel 7", [](Scene& s) { s.Lcdc |= 0x20; s.Wx = 0; s.Wy = 5; s.Scx = 6; }},
        {"window WX 3 with fine scroll 7", [](Scene& s) { s.Lcdc |= 0x20; s.Wx = 3; s.Wy = 9; s.Scx = 7; }},
        {"window on the last line only", [](Scene& s) { s.Lcdc |= 0x20; s.Wx = 90; s.Wy = 143; }},
        {"window below the screen", [](Scene& s) { s.Lcdc |= 0x20; s.Wx = 20; s.Wy = 144; }},
        {"window map 0x9C00, background map 0x9800", [](Scene& s) { s.Lcdc = 0xF1; s.Wx = 50; s.Wy = 60; }},
        {"window with signed addressing and colour",
         [](Scene& s) { ColourAttributes(s); s.Lcdc = 0xE1; s.Wx = 40; s.Wy = 17; }},
        {"window enabled bit clear", [](Scene& s) { s.Lcdc = 0xD1; s.Wx = 7; s.Wy = 0; }},
        {"objects at the corners",
         [](Scene& s) {
             ObjectsOn(s);
             s.SetObject(0, 16, 8, 0x11, 0x00);    // screen 0..7, lines 0..7
             s.SetObject(1, 16, 167, 0x12, 0x00);  // only its first pixel at x = 159
             s.SetObject(2, 159, 1, 0x13, 0x00);   // only its rightmost pixel at x = 0, row 0 on line 143
             s.SetObject(3, 160, 80, 0x14, 0x00);  // below the screen
             s.SetObject(4, 9, 100, 0x15, 0x00);   // rows 7 only, on line 0
         }},
        {"objects never drawn at X 0, Y 0 or X 168 and above",
         [](Scene& s) {
             ObjectsOn(s);
             s.SetObject(0, 40, 0, 0x21, 0x00);
             s.SetObject(1, 0, 40, 0x22, 0x00);
             s.SetObject(2, 40, 168, 0x23, 0x00);
             s.SetObject(3, 60, 255, 0x24, 0x00);
         }},
        {"object flips",
         [](Scene& s) {
             ObjectsOn(s);
             s.SetObject(0, 30, 20, 0x31, 0x20);
             s.SetObject(1, 30, 40, 0x31, 0x40);
             s.SetObject(2, 30, 60, 0x31, 0x60);
             s.SetObject(3, 30, 80, 0x31, 0x00);
         }},
        {"tall objects ignore tile bit 0",
         [](Scene& s) {
             ObjectsOn(s);
             s.Lcdc |= 0x04;
             s.SetObject(0, 16, 8, 0x41, 0x00);   // lines 0..15 from tiles 0x40, 0x41
             s.SetObject(1, 50, 30, 0x43, 0x40);  // mirrored: its row 0 shows row 15
             s.SetObject(2, 1, 50, 0x44, 0x00);   // only row 15, on line 0
             s.SetObject(3, 159, 70, 0x45, 0x60);
         }},
        {"twelve objects on one line",
         [](Scene& s) {
             ObjectsOn(s);
             for (int n = 0; n < 12; ++n) s.SetObject(n + 5, uint8_t(40 + (n & 1)), uint8_t(10 + 12 * n), uint8_t(0x50 + n), 0);
         }},
        {"lower OAM index on top whatever X",
         [](Scene& s) {
             ObjectsOn(s);
             s.SetObject(3, 60, 50, 0x61, 0x00);
             s.SetObject(7, 62, 46, 0x62, 0x10);
             s.SetObject(9, 58, 54, 0x63, 0x00);
             s.SetObject(20, 60, 50, 0x64, 0x20);
         }},
        {"behind background over background and window",
         [](Scene& s) {
             ObjectsOn(s);
             s.Lcdc |= 0x20;
             s.Wx = 87;
             s.Wy = 0;
             for (int n = 0; n < 10; ++n) s.SetObject(n, uint8_t(20 + 10 * n), uint8_t(8 + 16 * n), uint8_t(0x70 + n), 0x80);
             s.SetObject(10, 50, 40, 0x7A, 0x00);  // a hidden object does not hide the one behind it
             s.SetObject(11, 50, 40, 0x7B, 0x80);
         }},
        {"monochrome attributes: bit 4 picks the palette, bits 0-3 ignored",
         [](Scene& s) {
             ObjectsOn(s);
             s.SetObject(0, 30, 30, 0x05, 0x1F);
             s.SetObject(1, 30, 50, 0x05, 0x0F);
             s.SetObject(2, 30, 70, 0x05, 0x3A);
         }},
        {"colour attributes for objects",
         [](Scene& s) {
             ColourAttributes(s);
             ObjectsOn(s);
             for (int n = 0; n < 40; ++n)
                 s.SetObject(n, uint8_t(10 + n * 4), uint8_t(5 + n * 4), uint8_t(n * 6), uint8_t(n * 29 + 3));
         }},
        {"objects with fine scroll",
         [](Scene& s) {
             ObjectsOn(s);
             s.Scx = 5;
             s.SetObject(0, 20, 3, 0x81, 0x00);
             s.SetObject(1, 20, 163, 0x82, 0x00);
             s.SetObject(2, 30, 90, 0x83, 0x80);
         }},
    };
    return cases;
}

TEST(RendererPictureTest, MatchesTheReferenceInEveryFormat) {
    for (const SceneCase& c : SceneCases()) {
        Scene scene = BusyScene();
        c.Change(scene);
        std::vector<uint16_t> expected = ReferencePicture(scene);
        for (const DisplayFormat& format : DISPLAY_FORMATS) {
            PrepareMachine(format);
            LoadScene(scene);
            RenderFrame(1);
            EXPECT_EQ(CompareFrame(format, expected), "") << c.Name;
        }
    }
}

// However many columns pixel transfer reached, the finished line is the same.
TEST(RendererPictureTest, ColumnsDrawnDuringTransferDoNotChangeTheLine) {
    Scene scene = BusyScene();
    scene.Scx = 6;
    scene.Lcdc |= 0x22;
    scene.Wx = 100;
    scene.Wy = 70;
    scene.SetObject(0, 80, 60, 0x10, 0x00);
    std::vector<uint16_t> expected = ReferencePicture(scene);
    for (int columns : {1, 5, 21, 22}) {
        PrepareMachine(DISPLAY_FORMATS[2]);
        LoadScene(scene);
        RenderFrame(columns);
        EXPECT_EQ(CompareFrame(DISPLAY_FORMATS[2], expected), "") << columns << " columns";
    }
}

// Every WX, with fine scrolls and object positions that put pixels into the
// margin on both sides; also a sweep of every object X at the left edge.
TEST(RendererPictureTest, EveryWindowAndObjectPosition) {
    for (const DisplayFormat& format : DISPLAY_FORMATS) {
        PrepareMachine(format);
        for (int wx = 0; wx < 256; ++wx) {
            Scene scene = BusyScene();
            scene.Lcdc = 0xB3;
            scene.Wx = uint8_t(wx);
            scene.Wy = uint8_t(wx % 3);
            scene.Scx = uint8_t(wx * 7);
            scene.SetObject(0, 16, uint8_t(wx), 0x01, uint8_t(wx & 0xE0));
            scene.SetObject(1, 24, uint8_t(255 - wx), 0x02, 0x00);
            LoadScene(scene);
            for (int line : {0, 3, 8, 15}) {
                RenderLine(line, 1);
                ASSERT_EQ(CompareRow(format, scene, line), "") << "WX " << wx;
            }
        }
    }
}

class RendererLineTest : public ::testing::Test {
protected:
    void SetUp() override {
        PrepareMachine(DISPLAY_FORMATS[3]);
        scene = BusyScene();
        LoadScene(scene);
    }
    Scene scene;
};

TEST_F(RendererLineTest, OutOfRangeCallsChangeNothing) {
    RenderLine(10, 3);
    std::vector<uint8_t> line(Machine.LineBuffer, Machine.LineBuffer + LINE_BUFFER_SIZE);
    std::vector<uint8_t> numbers(Machine.ColourNumberLine, Machine.ColourNumberLine + LINE_BUFFER_SIZE);
    std::vector<uint8_t> frame(Machine.FrameBuffer, Machine.FrameBuffer + FRAME_BUFFER_SIZE);
    Machine.MemoryImage[REG_SCY] = 40;  // a different picture, should anything be drawn
    RenderTileColumn(10, 22);
    RenderTileColumn(144, 0);
    RenderTileColumn(255, 5);
    FinishScanline(144);
    FinishScanline(200);
    EXPECT_EQ(Machine.CurrentColumn, 20);
    EXPECT_TRUE(std::equal(line.begin(), line.end(), Machine.LineBuffer));
    EXPECT_TRUE(std::equal(numbers.begin(), numbers.end(), Machine.ColourNumberLine));
    EXPECT_TRUE(std::equal(frame.begin(), frame.end(), Machine.FrameBuffer));
}

TEST_F(RendererLineTest, FinishingALineTwiceGivesTheSameRow) {
    Machine.MemoryImage[REG_LCDC] = 0xB3;
    Machine.MemoryImage[REG_WX] = 60;
    Machine.MemoryImage[REG_SCX] = 2;
    Machine.MemoryImage[0xFE00] = 150;  // an object on line 143
    Machine.MemoryImage[0xFE01] = 30;
    Machine.MemoryImage[0xFE02] = 7;
    RenderLine(143, 1);
    std::vector<uint8_t> row(Machine.FrameBuffer + 143 * 640, Machine.FrameBuffer + 144 * 640);
    FinishScanline(143);
    EXPECT_TRUE(std::equal(row.begin(), row.end(), Machine.FrameBuffer + 143 * 640));
    EXPECT_EQ(CompareRow(DISPLAY_FORMATS[3], [&] {
                  Scene s = scene;
                  s.Lcdc = 0xB3;
                  s.Wx = 60;
                  s.Scx = 2;
                  s.SetObject(0, 150, 30, 7, 0);
                  return s;
              }(), 143), "");
}

TEST_F(RendererLineTest, FineScrollIsAppliedWhenTheLineIsCopied) {
    Machine.MemoryImage[REG_SCX] = 3;
    RenderLine(0, 1);
    // The row starts 3 pixels into the line after the margin, FramePitch bytes long.
    EXPECT_EQ(std::memcmp(Machine.FrameBuffer, Machine.LineBuffer + 100 + 3 * 4, 640), 0);
    // Column 0 came from map column 0: SCX's fine bits play no part in drawing it.
    uint8_t tile = Machine.MemoryImage[0x9800];
    uint8_t low = Machine.MemoryImage[0x8000 + tile * 16], high = Machine.MemoryImage[0x8000 + tile * 16 + 1];
    EXPECT_EQ(Machine.ColourNumberLine[100], ((high >> 7) & 1) * 2 + ((low >> 7) & 1));
}

TEST_F(RendererLineTest, FinishDrawsColumnsUpToTwentyUnlessTwentyOneWasReached) {
    RenderLine(4, 1);
    EXPECT_EQ(Machine.CurrentColumn, 20);
    RenderLine(5, 22);
    EXPECT_EQ(Machine.CurrentColumn, 21);
}

// The column counter is not reset between lines: a line whose transfer drew no
// column keeps the background of the line before.
TEST_F(RendererLineTest, ColumnCounterCarriesOverBetweenLines) {
    RenderLine(0, 1);
    std::vector<uint8_t> first(Machine.FrameBuffer, Machine.FrameBuffer + 640);
    FinishScanline(1);
    EXPECT_TRUE(std::equal(first.begin(), first.end(), Machine.FrameBuffer + 640));
    RenderLine(2, 1);
    EXPECT_EQ(CompareRow(DISPLAY_FORMATS[3], scene, 2), "");
}

// Registers and VRAM changed between columns affect only the columns drawn
// after the change; the fine scroll is the one in SCX when the line finishes.
TEST_F(RendererLineTest, MidLineChangesAffectLaterColumns) {
    struct Change {
        const char* Name;
        int AfterColumn;  // columns 0..AfterColumn use the first scene
        std::function<void(Scene&)> Apply;
    };
    const Change changes[] = {
        {"SCY", 9, [](Scene& s) { s.Scy = 8; }},
        {"SCX coarse", 4, [](Scene& s) { s.Scx = 0x28; }},
        {"LCDC tile addressing", 12, [](Scene& s) { s.Lcdc = 0x81; }},
        {"LCDC map", 0, [](Scene& s) { s.Lcdc = 0x99; }},
        {"tile data", 6, [](Scene& s) {
             for (int i = 0; i < 0x1000; ++i) s.Vram0[i] ^= 0xFF;
         }},
    };
    for (const Change& change : changes) {
        for (uint8_t fine : {uint8_t(0), uint8_t(5)}) {
            Scene before = BusyScene();
            before.Scx = fine;
            Scene after = before;
            change.Apply(after);
            after.Scx = uint8_t((after.Scx & 0xF8) | fine);
            LoadScene(before);
            for (int c = 0; c <= change.AfterColumn; ++c) RenderTileColumn(20, uint16_t(c));
            LoadScene(after);
            FinishScanline(20);
            for (int x = 0; x < SCREEN_WIDTH; ++x) {
                int column = (x + fine) / 8;
                const Scene& source = column <= change.AfterColumn ? before : after;
                ASSERT_EQ(FramePixel(x, 20), ExpectedDisplayValue(DISPLAY_FORMATS[3], ReferencePixel(source, x, 20)))
                    << change.Name << " x " << x << " fine " << int(fine);
            }
        }
    }
}

// A background palette changed between columns colours only the columns drawn
// after the change, in every palette the attributes pick and in every pixel size.
TEST(RendererPaletteTest, PaletteChangesBetweenColumnsAffectLaterColumns) {
    for (const DisplayFormat& format : DISPLAY_FORMATS) {
        PrepareMachine(format);
        Scene before = BusyScene();
        ColourAttributes(before);
        before.Scx = 3;
        Scene after = before;
        for (int p = 0; p < 8; ++p)
            for (int c = 0; c < 4; ++c) after.BgColours[p][c] = uint16_t(0x7FFF - before.BgColours[p][c]);
        const int lastBefore = 7;
        LoadScene(before);
        for (int c = 0; c <= lastBefore; ++c) RenderTileColumn(40, uint16_t(c));
        LoadScene(after);
        FinishScanline(40);
        for (int x = 0; x < SCREEN_WIDTH; ++x) {
            const Scene& source = (x + (before.Scx & 7)) / 8 <= lastBefore ? before : after;
            ASSERT_EQ(FramePixel(x, 40), ExpectedDisplayValue(format, ReferencePixel(source, x, 40)))
                << format.Name << " x " << x;
        }
    }
}

// A fine scroll change between columns and the finish moves the whole line:
// only SCX at the copy decides where screen pixel 0 is.
TEST_F(RendererLineTest, FineScrollComesFromTheCopy) {
    Machine.MemoryImage[REG_SCX] = 2;
    RenderTileColumn(30, 0);
    Machine.MemoryImage[REG_SCX] = 6;
    FinishScanline(30);
    Scene expected = scene;
    expected.Scx = 6;
    EXPECT_EQ(CompareRow(DISPLAY_FORMATS[3], expected, 30), "");
}

TEST_F(RendererLineTest, UnsupportedPixelSizeDrawsNothing) {
    std::vector<uint8_t> frame(Machine.FrameBuffer, Machine.FrameBuffer + FRAME_BUFFER_SIZE);
    for (uint32_t bits : {0u, 8u, 40u, 0xFFFFFFF8u}) {
        SetDisplayFormat(bits, 0xE0, 0x1C, 0x03, 160);
        Machine.MemoryImage[REG_LCDC] = 0xB3;
        RenderLine(0, 22);
        EXPECT_TRUE(std::equal(frame.begin(), frame.end(), Machine.FrameBuffer)) << bits;
    }
}

}  // namespace
