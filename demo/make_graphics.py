#!/usr/bin/env python3
# Writes demo/graphics.inc: the demo cartridge's tiles, background map,
# colour attributes, palettes and animation frames as assembler data.
# The pictures are drawn below as text; run
#     python3 demo/make_graphics.py > demo/graphics.inc
# after changing them. Pixel characters: '.' colour 0, '1' '2' '3' colours 1-3.

import sys

out = []


def emit(line=""):
    out.append(line)


def tile_bytes(rows):
    """Eight rows of eight colour characters -> 16 bytes (low plane first)."""
    data = []
    for row in rows:
        assert len(row) == 8, row
        lo = hi = 0
        for x, ch in enumerate(row):
            c = 0 if ch == "." else int(ch)
            bit = 7 - x
            lo |= (c & 1) << bit
            hi |= ((c >> 1) & 1) << bit
        data += [lo, hi]
    return data


def split_wide(rows, width_tiles):
    """Cuts a picture of 8 * width_tiles columns into 8-column strips."""
    return [[r[8 * i:8 * i + 8] for r in rows] for i in range(width_tiles)]


def db(data, indent="        "):
    for i in range(0, len(data), 16):
        emit(indent + ".db " + ",".join("0x%02X" % b for b in data[i:i + 16]))


def emit_tile(name, rows):
    emit("        ; %s" % name)
    for r in rows:
        emit("        ;   %s" % r)
    if len(rows) == 8:
        db(tile_bytes(rows))
    else:  # an 8x16 object: two tiles, top then bottom
        db(tile_bytes(rows[:8]) + tile_bytes(rows[8:]))


# --------------------------------------------------------------------------
# Background tiles 0x00-0x0F

SKY = ["........"] * 8

CLOUD = [
    "................",
    "......1111......",
    "...11111111.....",
    "..1111111111111.",
    ".11111111111111.",
    "1111111111111111",
    ".22222222222222.",
    "................",
]

HILL_TOP = [
    "................",
    "......1111......",
    "....11111111....",
    "...1111111111...",
    "..111111121111..",
    ".11112111111111.",
    ".11111111112111.",
    "1111111111111111",
]

HILL_FILL = [
    "11111111",
    "11112111",
    "11111111",
    "12111111",
    "11111121",
    "11111111",
    "11121111",
    "11111111",
]

HILL_LEFT = [
    ".......1",
    "......11",
    ".....111",
    "....1121",
    "...11111",
    "..111111",
    ".1112111",
    "11111111",
]
HILL_RIGHT = [r[::-1] for r in HILL_LEFT]

GRASS = [
    "11111111",
    "11111111",
    "11111111",
    "21112111",
    "22122212",
    "22222222",
    "22232222",
    "22222222",
]

DIRT = [
    "22222222",
    "22232222",
    "22222232",
    "23222222",
    "22222222",
    "22222322",
    "32222222",
    "22222222",
]

BAR = ["22222222"] * 8

# Water surface and deep water, four animation frames each; the frames are
# moved into tiles 7 and 8 while the picture runs.
WATER_SURFACE = [
    [
        "33....33",
        "..3333..",
        "11111111",
        "11211111",
        "11111111",
        "11111121",
        "11111111",
        "11111111",
    ],
    [
        "333....3",
        "...3333.",
        "11111111",
        "11121111",
        "11111111",
        "11111112",
        "11111111",
        "11111111",
    ],
    [
        "3333....",
        "....3333",
        "11111111",
        "11112111",
        "11111111",
        "21111111",
        "11111111",
        "11111111",
    ],
    [
        ".3333...",
        "3....333",
        "11111111",
        "11111211",
        "11111111",
        "12111111",
        "11111111",
        "11111111",
    ],
]
DEEP_WATER = [
    ["11111111", "12111111", "11111211", "22111111",
     "11111111", "11122111", "11111111", "21111112"],
    ["11111111", "11211111", "11111121", "12211111",
     "11111111", "11112211", "11111111", "12111111"],
    ["11111111", "11121111", "11111112", "11221111",
     "11111111", "11111221", "11111111", "11211111"],
    ["11111111", "11112111", "21111111", "11122111",
     "11111111", "21111122", "11111111", "11121111"],
]

cloud_l, cloud_r = split_wide(CLOUD, 2)
hill_l, hill_r = split_wide(HILL_TOP, 2)

BG_TILES = [
    ("0x00 sky", SKY),
    ("0x01 cloud, left half", cloud_l),
    ("0x02 cloud, right half", cloud_r),
    ("0x03 hill top, left half", hill_l),
    ("0x04 hill top, right half", hill_r),
    ("0x05 hill fill", HILL_FILL),
    ("0x06 grass", GRASS),
    ("0x07 water surface (animated)", WATER_SURFACE[0]),
    ("0x08 deep water (animated)", DEEP_WATER[0]),
    ("0x09 dirt", DIRT),
    ("0x0A hill slope, left", HILL_LEFT),
    ("0x0B hill slope, right", HILL_RIGHT),
]
T_SKY, T_CLOUD_L, T_CLOUD_R, T_HILL_L, T_HILL_R, T_HILL, T_GRASS = range(7)
T_WATER, T_DEEP, T_DIRT, T_SLOPE_L, T_SLOPE_R = 7, 8, 9, 10, 11
T_BAR = 0x0F

# --------------------------------------------------------------------------
# Font tiles: digits at 0x10-0x19, letters from 0x1A. Glyph pixels colour 0
# on the status bar's colour 2, with a colour-3 shadow.

GLYPHS = {
    "0": [".111.", "1...1", "1..11", "1.1.1", "11..1", "1...1", ".111."],
    "1": ["..1..", ".11..", "..1..", "..1..", "..1..", "..1..", ".111."],
    "2": [".111.", "1...1", "....1", "...1.", "..1..", ".1...", "11111"],
    "3": ["11111", "...1.", "..1..", "...1.", "....1", "1...1", ".111."],
    "4": ["...1.", "..11.", ".1.1.", "1..1.", "11111", "...1.", "...1."],
    "5": ["11111", "1....", "1111.", "....1", "....1", "1...1", ".111."],
    "6": ["..11.", ".1...", "1....", "1111.", "1...1", "1...1", ".111."],
    "7": ["11111", "....1", "...1.", "..1..", ".1...", ".1...", ".1..."],
    "8": [".111.", "1...1", "1...1", ".111.", "1...1", "1...1", ".111."],
    "9": [".111.", "1...1", "1...1", ".1111", "....1", "...1.", ".11.."],
    "A": [".111.", "1...1", "1...1", "11111", "1...1", "1...1", "1...1"],
    "B": ["1111.", "1...1", "1...1", "1111.", "1...1", "1...1", "1111."],
    "C": [".111.", "1...1", "1....", "1....", "1....", "1...1", ".111."],
    "E": ["11111", "1....", "1....", "1111.", "1....", "1....", "11111"],
    "H": ["1...1", "1...1", "1...1", "11111", "1...1", "1...1", "1...1"],
    "L": ["1....", "1....", "1....", "1....", "1....", "1....", "11111"],
    "O": [".111.", "1...1", "1...1", "1...1", "1...1", "1...1", ".111."],
    "P": ["1111.", "1...1", "1...1", "1111.", "1....", "1....", "1...."],
    "R": ["1111.", "1...1", "1...1", "1111.", "1.1..", "1..1.", "1...1"],
    "S": [".1111", "1....", "1....", ".111.", "....1", "....1", "1111."],
    "T": ["11111", "..1..", "..1..", "..1..", "..1..", "..1..", "..1.."],
    "U": ["1...1", "1...1", "1...1", "1...1", "1...1", "1...1", ".111."],
}
FONT_ORDER = "0123456789ABCEHLOPRSTU"


def glyph_tile(rows):
    grid = [["2"] * 8 for _ in range(8)]
    for y, r in enumerate(rows):
        for x, ch in enumerate(r):
            if ch == "1":
                if y + 1 < 8 and x + 2 < 8 and grid[y + 1][x + 2] == "2":
                    grid[y + 1][x + 2] = "3"
                grid[y][x + 1] = "."
    # the shadow must not cover glyph pixels drawn later
    for y, r in enumerate(rows):
        for x, ch in enumerate(r):
            if ch == "1":
                grid[y][x + 1] = "."
    return ["".join(r) for r in grid]


def font_tile_number(ch):
    return 0x10 + FONT_ORDER.index(ch)

# --------------------------------------------------------------------------
# Object tiles (8x16, two tiles each), from 0x40.

KID_STAND = [
    "..3333..",
    ".311113.",
    ".31.1.3.",
    ".311113.",
    "..3113..",
    "...33...",
    ".322223.",
    "31222213",
    "31222213",
    "3.2222.3",
    "..2222..",
    "..3333..",
    "..3..3..",
    "..3..3..",
    ".33..33.",
    "........",
]
KID_JUMP = [
    "3.3333.3",
    "31311313",
    "31.1.113",
    ".311113.",
    "..3113..",
    "...33...",
    "..2222..",
    "..2222..",
    "..2222..",
    "..2222..",
    "..2222..",
    ".333333.",
    "33....33",
    "3......3",
    "........",
    "........",
]
ROBOT_STAND = [
    "...33...",
    "...3....",
    ".333333.",
    ".311113.",
    ".31.1.3.",
    ".311113.",
    ".333333.",
    "..3223..",
    "33222233",
    "3.2112.3",
    "3.2222.3",
    "..2222..",
    "..3333..",
    "..3..3..",
    ".33..33.",
    "........",
]
ROBOT_JUMP = [
    "...33...",
    "...3....",
    ".333333.",
    ".311113.",
    ".31.1.3.",
    ".311113.",
    "3333333.",
    "3.3223.3",
    "..2222.3",
    "..2112..",
    "..2222..",
    "..2222..",
    ".333333.",
    ".3....3.",
    "33....33",
    "........",
]
CAT_STAND = [
    "........",
    "3.....3.",
    "33...33.",
    "3133313.",
    "311111 3".replace(" ", "1"),
    "31.1.13.",
    "3111113.",
    ".32223..",
    "..2222..",
    ".222222.",
    ".222222.",
    ".222222.",
    ".2.22.2.",
    ".3.33.3.",
    "33....33",
    "........",
]
CAT_JUMP = [
    "3.....3.",
    "33...33.",
    "3133313.",
    "31111113",
    "31.1.113",
    "3111113.",
    ".32223..",
    "3222222.",
    "3222222.",
    ".222222.",
    ".222222.",
    "3.2222.3",
    "33....33",
    "........",
    "........",
    "........",
]
BIRD_UP = [
    "3.......",
    "33......",
    "133.....",
    ".113....",
    ".1113...",
    "..1113..",
    "..11113.",
    "...11123",
    "....1122",
    ".....122",
    "......33",
    ".......3",
    "........",
    "........",
    "........",
    "........",
]
BIRD_DOWN = [
    "........",
    "........",
    "........",
    "........",
    "........",
    ".......3",
    "......32",
    ".....122",
    "...11122",
    "..11113.",
    ".11113..",
    ".1113...",
    "133.....",
    "33......",
    "3.......",
    "........",
]
SUN = [
    "......3.",
    "..3...3.",
    "...3....",
    ".....111",
    "....1111",
    "...11111",
    "..111112",
    "3.111122",
    "..111122",
    "..111112",
    "...11111",
    "....1111",
    ".....111",
    "...3....",
    "..3...3.",
    "......3.",
]
STAR = [
    "...3....",
    "...3....",
    "3333333.",
    ".31113..",
    "..313...",
    ".33.33..",
    "3.....3.",
    "...2....",
    "...2....",
    "...2....",
    "...2....",
    "........",
    "...2....",
    "........",
    "...2....",
    "........",
]
STAR_TWINKLE = [
    "........",
    "...3....",
    "..333...",
    "3331333.",
    "..333...",
    "...3....",
    "........",
    "...2....",
    "...2....",
    "........",
    "...2....",
    "........",
    "........",
    "...2....",
    "........",
    "........",
]

OBJ_TILES = [
    ("0x40 kid, standing", KID_STAND),
    ("0x42 kid, jumping", KID_JUMP),
    ("0x44 robot, standing", ROBOT_STAND),
    ("0x46 robot, jumping", ROBOT_JUMP),
    ("0x48 cat, standing", CAT_STAND),
    ("0x4A cat, jumping", CAT_JUMP),
    ("0x4C bird, wings up (left half; the right half is mirrored)", BIRD_UP),
    ("0x4E bird, wings down", BIRD_DOWN),
    ("0x50 sun (left half; the right half is mirrored)", SUN),
    ("0x52 falling star", STAR),
    ("0x54 falling star, twinkling", STAR_TWINKLE),
]

# --------------------------------------------------------------------------
# Background map: 32 columns x 16 rows; the status bar window covers the
# rows below. Colour attributes give each band its palette.

def map_rows():
    rows = []
    clouds = {1: [3, 18], 3: [10, 26], 6: [6, 22]}
    for y in range(9):
        row = [T_SKY] * 32
        for x in clouds.get(y, []):
            row[x], row[x + 1] = T_CLOUD_L, T_CLOUD_R
        rows.append(row)
    row = [T_SKY] * 32
    for x in range(32):
        if x % 8 == 1 or x % 8 == 5:
            row[x] = T_HILL_L
        elif x % 8 == 2 or x % 8 == 6:
            row[x] = T_HILL_R
    rows.append(row)
    rows.append([[T_SLOPE_L, T_HILL, T_HILL, T_SLOPE_R][x % 4] for x in range(32)])
    rows.append([T_HILL] * 32)
    rows.append([T_GRASS] * 32)
    rows.append([T_DIRT] * 32)
    rows.append([T_WATER] * 32)
    rows.append([T_DEEP] * 32)
    return rows


def attr_rows():
    bands = [0] * 9 + [1] * 3 + [2] * 2 + [3] * 2
    return [[b] * 32 for b in bands]

# --------------------------------------------------------------------------
# Colours: 5-bit (red, green, blue) -> 15-bit words.

def rgb(r, g, b):
    return r | (g << 5) | (b << 10)


def dw(words):
    data = []
    for w in words:
        data += [w & 0xFF, w >> 8]
    db(data)


# Background palettes 0-3 and 7 for the four colour schemes the B button
# steps through: day, sunset, night and a green "classic" look.
SCHEMES = [
    ("day", [
        [rgb(19, 25, 31), rgb(31, 31, 31), rgb(22, 24, 28), rgb(4, 4, 8)],
        [rgb(19, 25, 31), rgb(12, 26, 8), rgb(4, 16, 4), rgb(2, 6, 2)],
        [rgb(31, 28, 20), rgb(10, 26, 6), rgb(18, 11, 5), rgb(9, 5, 2)],
        [rgb(26, 31, 31), rgb(8, 18, 30), rgb(3, 8, 22), rgb(31, 31, 31)],
        [rgb(31, 31, 31), rgb(31, 31, 31), rgb(31, 31, 31), rgb(31, 31, 31)],
        [rgb(31, 31, 31), rgb(31, 31, 31), rgb(31, 31, 31), rgb(31, 31, 31)],
        [rgb(31, 31, 31), rgb(31, 31, 31), rgb(31, 31, 31), rgb(31, 31, 31)],
        [rgb(31, 31, 24), rgb(31, 28, 4), rgb(3, 4, 14), rgb(0, 0, 4)],
    ]),
    ("sunset", [
        [rgb(31, 19, 10), rgb(31, 26, 24), rgb(27, 14, 16), rgb(8, 2, 4)],
        [rgb(31, 19, 10), rgb(16, 14, 8), rgb(9, 7, 6), rgb(3, 2, 2)],
        [rgb(31, 22, 14), rgb(14, 16, 4), rgb(16, 8, 4), rgb(8, 3, 2)],
        [rgb(31, 22, 16), rgb(22, 10, 14), rgb(10, 4, 12), rgb(31, 28, 20)],
        [rgb(31, 31, 31), rgb(31, 31, 31), rgb(31, 31, 31), rgb(31, 31, 31)],
        [rgb(31, 31, 31), rgb(31, 31, 31), rgb(31, 31, 31), rgb(31, 31, 31)],
        [rgb(31, 31, 31), rgb(31, 31, 31), rgb(31, 31, 31), rgb(31, 31, 31)],
        [rgb(31, 31, 28), rgb(31, 20, 8), rgb(12, 3, 6), rgb(2, 0, 2)],
    ]),
    ("night", [
        [rgb(2, 3, 10), rgb(12, 13, 18), rgb(6, 7, 13), rgb(0, 0, 2)],
        [rgb(2, 3, 10), rgb(3, 9, 6), rgb(1, 5, 3), rgb(0, 1, 1)],
        [rgb(6, 6, 10), rgb(3, 9, 4), rgb(6, 4, 3), rgb(2, 1, 1)],
        [rgb(4, 6, 14), rgb(2, 5, 12), rgb(1, 2, 7), rgb(20, 22, 28)],
        [rgb(31, 31, 31), rgb(31, 31, 31), rgb(31, 31, 31), rgb(31, 31, 31)],
        [rgb(31, 31, 31), rgb(31, 31, 31), rgb(31, 31, 31), rgb(31, 31, 31)],
        [rgb(31, 31, 31), rgb(31, 31, 31), rgb(31, 31, 31), rgb(31, 31, 31)],
        [rgb(24, 26, 31), rgb(14, 18, 31), rgb(1, 1, 6), rgb(0, 0, 0)],
    ]),
    # one green ramp for every palette
    ("classic", [[rgb(25, 29, 14), rgb(17, 22, 9), rgb(8, 13, 6), rgb(3, 6, 3)]] * 8),
]

# Object palettes: 0-3 the player's four colourings, 4 and 5 the birds,
# 6 the sun (its colour 1 glows through SUN_GLOW), 7 the falling stars.
OBJ_PALETTES = [
    [0, rgb(31, 25, 19), rgb(28, 4, 4), rgb(4, 2, 2)],
    [0, rgb(31, 25, 19), rgb(4, 10, 30), rgb(2, 2, 6)],
    [0, rgb(31, 25, 19), rgb(6, 24, 6), rgb(2, 5, 2)],
    [0, rgb(31, 25, 19), rgb(20, 6, 26), rgb(5, 2, 6)],
    [0, rgb(31, 31, 31), rgb(18, 18, 20), rgb(2, 2, 4)],
    [0, rgb(31, 29, 8), rgb(31, 16, 2), rgb(10, 4, 1)],
    [0, rgb(31, 30, 6), rgb(31, 20, 2), rgb(30, 8, 2)],
    [0, rgb(31, 31, 31), rgb(31, 28, 10), rgb(31, 18, 4)],
]
SUN_GLOW = [rgb(31, 30, 6), rgb(31, 26, 4), rgb(31, 22, 3), rgb(31, 26, 4)]

# --------------------------------------------------------------------------

emit("; Generated by demo/make_graphics.py -- edit the pictures there.")
emit()
emit("; Tile numbers of the status bar's characters")
for ch in FONT_ORDER:
    emit("CH_%s = 0x%02X" % (ch if ch.isalpha() else "D" + ch, font_tile_number(ch)))
emit("CH_SP = 0x%02X" % T_BAR)
emit()
emit("        .area _CODE_1")
emit()
emit("bg_tiles:")
for name, rows in BG_TILES:
    emit_tile(name, rows)
emit("bg_tiles_end:")
emit()
emit("bar_tile:                       ; 0x0F status bar background")
db(tile_bytes(BAR))
emit()
emit("font_tiles:                     ; 0x10-, in the order " + FONT_ORDER)
for ch in FONT_ORDER:
    emit_tile("'%s'" % ch, glyph_tile(GLYPHS[ch]))
emit("font_tiles_end:")
emit()
emit("obj_tiles:")
for name, rows in OBJ_TILES:
    emit_tile(name, rows)
emit("obj_tiles_end:")
emit()
emit("bg_map:                         ; 32 x 16 tile numbers")
for row in map_rows():
    db(row)
emit()
emit("bg_attributes:                  ; 32 x 16 palette numbers (colour only)")
for row in attr_rows():
    db(row)
emit()
emit("        .area _CODE_2")
emit()
emit("; Animation frames of tiles 7 and 8, 32 bytes per frame. They are moved")
emit("; into VRAM by HBlank transfers, whose source must sit on a 16-byte")
emit("; boundary: this is the first thing in the bank, at 0x4000.")
emit("water_frames:")
for i in range(4):
    emit("        ; frame %d" % i)
    db(tile_bytes(WATER_SURFACE[i]) + tile_bytes(DEEP_WATER[i]))
emit()
emit("; Background palettes of the colour schemes, 64 bytes each.")
emit("scheme_palettes:")
for name, pals in SCHEMES:
    emit("        ; %s" % name)
    for p in pals:
        dw(p)
emit()
emit("obj_palettes:")
for p in OBJ_PALETTES:
    dw(p)
emit()
emit("sun_glow:                       ; colour 1 of object palette 6, by phase")
dw(SUN_GLOW)
emit()

sys.stdout.write("\n".join(out) + "\n")
