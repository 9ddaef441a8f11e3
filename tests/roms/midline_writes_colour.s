; makebin: -yn MIDLINECOL -yc -yt 0x00 -ya 0
; Writes in the middle of pixel transfer, on the colour machine: also a map
; attribute in VRAM bank 1 and a background palette colour.
        .macro COLOUR_WRITES
        ld a, #1
        ldh (0x4F), a                   ; VBK 1: the attribute of the same map entry
        ldh a, (0x44)
        and #0x6F                       ; palette, bank 1, mirroring
        ld (hl), a
        xor a
        ldh (0x4F), a
        ld a, #0x80                     ; BCPS: colour 0 of palette 0, increasing
        ldh (0x68), a
        ldh a, (0x44)
        ldh (0x69), a                   ; BCPD, twice
        ldh (0x69), a
        .endm
        .include "midline_writes.inc"
