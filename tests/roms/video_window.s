; makebin: -yn VIDWINDOW -yt 0x00 -ya 0
; Picture: window positions on the monochrome machine. WX, WY and LCDC change
; from band to band of lines (written in the HBlank before each line).
;   tiles 0x8000-0x97FF: byte n = 7 + 13n + (n >> 8); BGP 0xE4; SCX 5
;   map 0x9800: cell (col, row) = col + 5 * row
;   map 0x9C00: cell (col, row) = 0x40 + 3 * col + 7 * row
;   WX: lines 0-15 7, 16-31 0, 32-47 166, 48-63 167, 64-79 3, 80-95 80,
;       96-111 255, 112-127 8, 128- 6
;   WY: lines 0-39 0, 40-69 30, 70-99 200, 100- 100
;   LCDC: lines 0-59 0xF1 (window on, window map 0x9C00), 60-89 0xB1 (window
;         map 0x9800), 90-119 0xE1 (tiles around 0x9000), 120-134 0xD1
;         (window off), 135- 0xF1
VID_REG1 = 0x4B
VID_REG2 = 0x4A
VID_REG3 = 0x40
        .include "video_common.inc"

        .area _HEADER (ABS)
        .org 0x100
        nop
        jp start

        .org 0x150
start:
        call vid_begin
        VID_TILES 7, 13
        VID_MAP 0x9800, 0x00, 1, 5
        VID_MAP 0x9C00, 0x40, 3, 7
        ld a, #0xE4
        ldh (0x47), a
        ld a, #5
        ldh (0x43), a

        VID_BAND VID_TABLE1, 0, 16, 7
        VID_BAND VID_TABLE1, 16, 16, 0
        VID_BAND VID_TABLE1, 32, 16, 166
        VID_BAND VID_TABLE1, 48, 16, 167
        VID_BAND VID_TABLE1, 64, 16, 3
        VID_BAND VID_TABLE1, 80, 16, 80
        VID_BAND VID_TABLE1, 96, 16, 255
        VID_BAND VID_TABLE1, 112, 16, 8
        VID_BAND VID_TABLE1, 128, 128, 6

        VID_BAND VID_TABLE2, 0, 40, 0
        VID_BAND VID_TABLE2, 40, 30, 30
        VID_BAND VID_TABLE2, 70, 30, 200
        VID_BAND VID_TABLE2, 100, 156, 100

        VID_BAND VID_TABLE3, 0, 60, 0xF1
        VID_BAND VID_TABLE3, 60, 30, 0xB1
        VID_BAND VID_TABLE3, 90, 30, 0xE1
        VID_BAND VID_TABLE3, 120, 15, 0xD1
        VID_BAND VID_TABLE3, 135, 121, 0xF1

        ld a, #0xF1
        ldh (0x40), a
        jp vid_run_lines
