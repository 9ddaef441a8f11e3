// PLACEHOLDER until the video unit lands.
#include "video/pixel_format.h"
void BuildTileDecodeTable() {}
uint32_t CountTrailingZeros(uint32_t) { return 0; }
uint32_t CountSetBits(uint32_t) { return 0; }
uint32_t ColourToPixel(uint8_t, uint8_t, uint8_t) { return 0; }
void SetDisplayFormat(uint32_t, uint32_t, uint32_t, uint32_t, int32_t) {}
