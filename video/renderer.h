// The scanline renderer.
#pragma once

#include <cstdint>

void RenderTileColumn(uint8_t line, uint16_t column);
void FinishScanline(uint8_t line);

struct StateStream;
// The line in progress and the frame, in the display format, for saved
// states: a state taken in the middle of a frame finishes it as it would have.
void WalkRendererState(StateStream& s);
