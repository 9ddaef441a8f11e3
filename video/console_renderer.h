// The console model's line renderer: the picture as the console draws it,
// pixel by pixel along a line, so that a register or memory write in the
// middle of a line reaches the pixels drawn after it. The LCD's timing
// (core/lcd_sequencer.h, ConsoleLcd) calls it at its moments:
//
//   ConsoleFrameStarts        line 0 begins (after VBlank, or the LCD on):
//                             the window's line counter and its Y condition
//                             start afresh
//   ConsoleLineStarts(ly)     a visible line begins (mode 2): the window's Y
//                             condition (WY = LY), and the object search: the
//                             first 10 objects of OAM that cover the line
//   ConsoleDrawLineTo(x)      pixels up to x (exclusive, 0-160) of the line,
//                             with the registers and memories as they are now;
//                             called before any write that could change them
//                             during mode 3
//   ConsoleFinishLine()       the rest of the line, then the line goes into
//                             FrameBuffer in the display's pixel format
//
// The rules: at most 10 objects a line in OAM order (hidden ones count too);
// object priority by X then OAM index on the monochrome console, by OAM index
// on the colour one; LCDC bit 0 as background and window off (monochrome) or
// as master priority (colour); the window's own line counter, stepping only on
// lines where it was drawn, and WX below 7 and at 166; 8x16 objects ignore bit
// 0 of the tile index; background-over-object priority from the colour
// attributes, OAM bit 7 and LCDC bit 0.
#pragma once

#include <cstdint>

struct StateStream;

void ConsoleFrameStarts();
void ConsoleLineStarts(uint8_t line);
void ConsoleDrawLineTo(int x);
void ConsoleFinishLine();

// The objects the search kept for the line, for the length of mode 3: their
// count and each one's OAM X, in OAM order.
int ConsoleLineObjectCount();
uint8_t ConsoleLineObjectX(int index);

// Where the window starts on the line (mode 3's length grows by its fetch):
// the pixel where it started, or, while it has not, where it is due with the
// registers as they are now; 0 when it covers the line from its first pixel
// (WX 0-6, or the monochrome console's WX 166 on the line before); -1 when
// it neither started nor is due.
int ConsoleWindowStartX();

// The renderer's own fields, for saved states (nothing in the Zolvo model).
void WalkConsoleRendererState(StateStream& s);
