; makebin: -yn WRAMCHURN -yt 0x00 -ya 0
; A cartridge whose work RAM never holds the same thing twice: it fills
; 0xC000-0xDFFF with bytes from a 16-bit Galois shift register, over and over
; (all of it every few frames), so that the rewind history's key moments
; cannot pack the RAM away. For measuring the history's memory.
        .area _HEADER (ABS)

        .org 0x100
        nop
        jp start

        .org 0x150
start:
        di
        ld sp, #0xFFFE
        ld de, #0xACE1          ; the shift register, never 0
again:
        ld hl, #0xC000
fill:
        srl d                   ; one step: shift right, and on a 1 out
        rr e                    ; fold the taps (0xB400) back in
        jr nc, same
        ld a, d
        xor #0xB4
        ld d, a
same:
        ld a, e
        ld (hl+), a
        ld a, h
        cp #0xE0
        jr nz, fill
        jr again
