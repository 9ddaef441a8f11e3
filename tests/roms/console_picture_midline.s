; makebin: -yn CON-PICMIDLINE -yt 0x00 -ya 0
; Picture: SCX and BGP written in the middle of every line's drawing, on the
; monochrome console. Each visible line begins with SCX 0 and BGP 0xE4; about
; pixel 56 the cartridge writes SCX 0x24, then BGP 0x87, and in the HBlank
; puts 0 and 0xE4 back.
;   tiles 0x8000-0x97FF: byte n = 7 + 13n + (n >> 8), except tile 0: every
;     pixel colour 1
;   map 0x9800: cell (col, row) = 1 + col + 7 * row, except columns 5-14: tile 0
;   LCDC 0x91, SCY 0
; What the rules make of it: the pixels before the SCX write show map columns
; x / 8 with BGP 0xE4; the tiles begun after it show columns x / 8 + 4 (SCX's
; coarse part; its fine part stays the 0 the line began with) with BGP 0x87.
; Both palettes give colour 1 the same shade, and pixels 40-87 show tile 0
; either way, so the picture does not depend on the exact pixel of either
; write within 40-87.
;
; Timing: the mode-2 STAT interrupt wakes the HALT (IME 0) as each line
; begins; 37 machine cycles later (dot 148 of the line) the SCX write lands,
; 4 later the BGP write. Mode 3 begins at dot 80 and, with no objects,
; window or fine scroll, lasts 172 dots, its 160 pixels in the last 160:
; dot 148 is pixel 56, dot 164 pixel 72.
        .area _HEADER (ABS)
        .org 0x100
        nop
        jp start

        .org 0x150
start:
        di
        ld sp, #0xDFF0
        xor a
        ldh (0x40), a           ; LCD off
        ld hl, #0x8000          ; tiles: byte n = 7 + 13n + (n >> 8)
        ld bc, #0x1800
        ld a, #7
        ld d, #13
1$:
        ld (hl+), a
        add a, d
        ld e, a
        ld a, l
        or a
        ld a, e
        jr nz, 2$
        inc a
2$:
        dec bc
        ld e, a
        ld a, b
        or c
        ld a, e
        jr nz, 1$
        ld hl, #0x8000          ; tile 0: colour 1 everywhere
        ld b, #8
3$:
        ld a, #0xFF
        ld (hl+), a
        xor a
        ld (hl+), a
        dec b
        jr nz, 3$
        ld hl, #0x9800          ; map: 1 + col + 7 * row
        ld c, #32
        ld a, #1
4$:
        ld b, #32
        push af
5$:
        ld (hl+), a
        inc a
        dec b
        jr nz, 5$
        pop af
        add a, #7
        dec c
        jr nz, 4$
        ld hl, #0x9805          ; columns 5-14 of every row: tile 0
        ld c, #32
6$:
        ld b, #10
        push hl
        xor a
7$:
        ld (hl+), a
        dec b
        jr nz, 7$
        pop hl
        ld de, #32
        add hl, de
        dec c
        jr nz, 6$

        xor a
        ldh (0x42), a
        ldh (0x43), a
        ld a, #0xE4
        ldh (0x47), a
        ld a, #0x20             ; STAT: the mode-2 source only
        ldh (0x41), a
        ld a, #0x02             ; IE: the STAT interrupt, which IME 0 never takes
        ldh (0xFF), a
        ld a, #0x91
        ldh (0x40), a

line:
        xor a
        ldh (0x0F), a           ; forget earlier requests
        halt                    ; until the next line (or vertical blank) begins
        nop                     ; M-cycle 0 after the wake
        ldh a, (0x44)           ; 1-3
        cp #144                 ; 4-5
        jr nc, line             ; 6-7: vertical blank, nothing to write
        ld b, #0x87             ; 8-9
        ld a, #0x24             ; 10-11
        ld c, #5                ; 12-13
8$:
        dec c                   ; 5 rounds of 4, the last jr not taken: 19
        jr nz, 8$
        nop                     ; 33
        ldh (0x43), a           ; 34-36: SCX written in 36
        ld a, b                 ; 37
        ldh (0x47), a           ; 38-40: BGP written in 40
9$:
        ldh a, (0x41)           ; wait for the HBlank
        and #3
        jr nz, 9$
        xor a
        ldh (0x43), a
        ld a, #0xE4
        ldh (0x47), a
        jr line
