; makebin: -yn VIDTILES -yt 0x00 -ya 0
; Picture: tile data addressing and map selection on the monochrome machine.
; LCDC and SCY change from band to band of lines (written in the HBlank
; before each line).
;   tiles 0x8000-0x97FF: byte n = 7 + 13n + (n >> 8); BGP 0xE4
;   map 0x9800: cell (col, row) = col + 16 * row (every tile number shows)
;   map 0x9C00: cell (col, row) = 0x70 + col + 20 * row
;   LCDC: lines 0-35 0x91 (tiles from 0x8000, map 0x9800), 36-71 0x81 (tiles
;         around 0x9000), 72-107 0x99 (0x8000, map 0x9C00), 108- 0x89
;   SCY: lines 0-71 0x00, 72- 0x20
VID_REG1 = 0x40
VID_REG2 = 0x42
VID_REG3 = 0x80
        .include "video_common.inc"

        .area _HEADER (ABS)
        .org 0x100
        nop
        jp start

        .org 0x150
start:
        call vid_begin
        VID_TILES 7, 13
        VID_MAP 0x9800, 0x00, 1, 16
        VID_MAP 0x9C00, 0x70, 1, 20
        ld a, #0xE4
        ldh (0x47), a

        VID_BAND VID_TABLE1, 0, 36, 0x91
        VID_BAND VID_TABLE1, 36, 36, 0x81
        VID_BAND VID_TABLE1, 72, 36, 0x99
        VID_BAND VID_TABLE1, 108, 148, 0x89

        VID_BAND VID_TABLE2, 0, 72, 0x00
        VID_BAND VID_TABLE2, 72, 184, 0x20

        ld a, #0x91
        ldh (0x40), a
        jp vid_run_lines
