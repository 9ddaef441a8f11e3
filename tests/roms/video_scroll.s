; makebin: -yn VIDSCROLL -yt 0x00 -ya 0
; Picture: background scrolling on the monochrome machine. SCX, SCY and BGP
; change from band to band of lines (written in the HBlank before each line):
; fine scroll, horizontal and vertical map wrap, and palette conversions.
;   tiles 0x8000-0x97FF: byte n = 7 + 13n + (n >> 8)
;   map 0x9800: cell (col, row) = col + 5 * row; LCDC 0x91
;   SCX: lines 0-19 0x00, 20-39 0x03, 40-59 0xFD, 60-79 0x85, 80-99 0x07,
;        100-119 0xF8, 120- 0x4C
;   SCY: lines 0-29 0x00, 30-49 0xF3, 50-89 0x80, 90- 0xC7
;   BGP: lines 0-49 0xE4, 50-99 0x1B, 100- 0x2D
VID_REG1 = 0x43
VID_REG2 = 0x42
VID_REG3 = 0x47
        .include "video_common.inc"

        .area _HEADER (ABS)
        .org 0x100
        nop
        jp start

        .org 0x150
start:
        call vid_begin
        VID_TILES 7, 13
        VID_MAP 0x9800, 0, 1, 5

        VID_BAND VID_TABLE1, 0, 20, 0x00
        VID_BAND VID_TABLE1, 20, 20, 0x03
        VID_BAND VID_TABLE1, 40, 20, 0xFD
        VID_BAND VID_TABLE1, 60, 20, 0x85
        VID_BAND VID_TABLE1, 80, 20, 0x07
        VID_BAND VID_TABLE1, 100, 20, 0xF8
        VID_BAND VID_TABLE1, 120, 136, 0x4C

        VID_BAND VID_TABLE2, 0, 30, 0x00
        VID_BAND VID_TABLE2, 30, 20, 0xF3
        VID_BAND VID_TABLE2, 50, 40, 0x80
        VID_BAND VID_TABLE2, 90, 166, 0xC7

        VID_BAND VID_TABLE3, 0, 50, 0xE4
        VID_BAND VID_TABLE3, 50, 50, 0x1B
        VID_BAND VID_TABLE3, 100, 156, 0x2D

        ld a, #0x91
        ldh (0x40), a
        jp vid_run_lines
