// The scanline renderer.
#pragma once

#include <cstdint>

void RenderTileColumn(uint8_t line, uint16_t column);
void FinishScanline(uint8_t line);
