; makebin: -yn APPPICTURE -yc -yt 0x00 -ya 0
; A colour cartridge with a still picture for the desktop program's tests:
; the left half of the screen red, the right half blue, LCD on, then a loop.
;   background palette 0: colour 0 = 0x001F (red), colour 1 = 0x7C00 (blue)
;   tile 0 all colour 0, tile 1 all colour 1
;   map 0x9800: columns 0-9 tile 0, columns 10-31 tile 1, SCX = SCY = 0
        .area _HEADER (ABS)
        .org 0x100
        nop
        jp start

        .org 0x150
start:
        ld a, #0x80             ; BCPS: index 0, auto-increment
        ldh (0x68), a
        ld a, #0x1F             ; colour 0: red (low, high)
        ldh (0x69), a
        xor a
        ldh (0x69), a
        xor a                   ; colour 1: blue
        ldh (0x69), a
        ld a, #0x7C
        ldh (0x69), a

        ld hl, #0x8000          ; tile 0: both planes 0
        ld b, #16
        xor a
tile0:
        ld (hl+), a
        dec b
        jr nz, tile0
        ld b, #8                ; tile 1: low plane 0xFF, high plane 0x00
tile1:
        ld a, #0xFF
        ld (hl+), a
        xor a
        ld (hl+), a
        dec b
        jr nz, tile1

        ld hl, #0x9800          ; the map, row by row
        ld c, #32
row:
        ld b, #10
        xor a
left:
        ld (hl+), a
        dec b
        jr nz, left
        ld b, #22
        ld a, #1
right:
        ld (hl+), a
        dec b
        jr nz, right
        dec c
        jr nz, row

        xor a
        ldh (0x42), a           ; SCY
        ldh (0x43), a           ; SCX
        ld a, #0x91             ; LCD on, tiles at 0x8000, map 0x9800, background on
        ldh (0x40), a
forever:
        jr forever
