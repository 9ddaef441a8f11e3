// PLACEHOLDER until the video unit lands.
#include "video/renderer.h"
void RenderTileColumn(uint8_t, uint16_t) {}
void FinishScanline(uint8_t) {}
