// PLACEHOLDER until the video unit lands.
#include "video/palettes.h"
const uint16_t DmgShades[4] = {0x7FFF, 0x4210, 0x2108, 0x0000};
void WritePaletteData(int, uint8_t) {}
void ConvertMonoPalette(uint16_t, uint8_t) {}
