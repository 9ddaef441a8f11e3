// The scanline renderer.
#pragma once

#include <cstdint>

#include "core/machine_state.h"

void RenderTileColumn(uint8_t line, uint16_t column);
void FinishScanline(uint8_t line);

// Draws the background columns that the frame loop left due (the columns from
// DrawnColumns up to TileColumn), in order, as they would have been drawn
// one by one. Called before anything changes what they show (a write of VRAM
// or of an I/O register) and when the loop takes up drawing at once again.
void DrawDeferredColumns();
inline void DrawDueColumns() {
    if (Machine.DrawnColumns < Machine.TileColumn) [[unlikely]]
        DrawDeferredColumns();
}

struct StateStream;
// The line in progress and the frame, in the display format, for saved
// states: a state taken in the middle of a frame finishes it as it would have.
void WalkRendererState(StateStream& s);
