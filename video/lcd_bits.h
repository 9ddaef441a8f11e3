// The bits of LCDC and of the attribute bytes (map entries in VRAM bank 1 and
// OAM's byte 3), which both models' renderers read.
#pragma once

#include <cstdint>

constexpr uint8_t LCDC_BG_ON = 0x01;  // monochrome: background and window shown; colour: master priority
constexpr uint8_t LCDC_OBJ_ON = 0x02;
constexpr uint8_t LCDC_OBJ_TALL = 0x04;
constexpr uint8_t LCDC_BG_MAP_HIGH = 0x08;
constexpr uint8_t LCDC_TILES_UNSIGNED = 0x10;
constexpr uint8_t LCDC_WINDOW_ON = 0x20;
constexpr uint8_t LCDC_WINDOW_MAP_HIGH = 0x40;

constexpr uint8_t ATTR_PALETTE = 0x07;
constexpr uint8_t ATTR_BANK1 = 0x08;
constexpr uint8_t ATTR_MONO_PALETTE = 0x10;
constexpr uint8_t ATTR_MIRROR_X = 0x20;
constexpr uint8_t ATTR_MIRROR_Y = 0x40;
constexpr uint8_t ATTR_BEHIND_BG = 0x80;  // map: background over objects; OAM: background colours 1-3 over the object
