// The colour palettes and their precomputed display pixel values.
#pragma once

#include <cstdint>

constexpr int PALETTE_SET_BG = 0;
constexpr int PALETTE_SET_OBJ = 1;

extern const uint16_t DmgShades[4];
// The monochrome console's greys in the console model (RGB555, shade 0-3).
extern const uint16_t ConsoleGreys[4];

// A write to BCPD (set PALETTE_SET_BG) or OCPD (PALETTE_SET_OBJ) on the colour machine.
void WritePaletteData(int set, uint8_t value);

// A write to BGP, OBP0 or OBP1 (register address) on the monochrome machine:
// the register's four shades go into background palette 0 (BGP) or object
// palette 0 or 1 (OBP0, OBP1), which the renderer uses for that machine.
void ConvertMonoPalette(uint16_t reg, uint8_t value);

struct StateStream;
// The palette memories and their channel values, for saved states; the pixel
// values depend on the display format and are rebuilt afterwards.
void WalkPaletteState(StateStream& s);
void RebuildPixelValues();
