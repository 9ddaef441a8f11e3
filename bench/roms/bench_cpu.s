; makebin: -yn BENCHCPU -yt 0x00 -ya 0
; A cartridge that never waits: loops of loads, arithmetic, prefixed
; operations, stack traffic and calls over work RAM, with the LCD on and the
; background shown, so that the whole machine runs as a game's busy frame does.
        .area _HEADER (ABS)

        .org 0x100
        nop
        jp start

        .org 0x150
start:
        di
        ld sp, #0xDFF0
        ld a, #0xE4
        ldh (0x47), a                   ; BGP
        ; a few tiles with a pattern, so the background has something to draw
        ld hl, #0x8000
        ld b, #0
1$:     ld a, b
        ld (hl+), a
        cpl
        ld (hl+), a
        inc b
        jr nz, 1$
        ; a map of tile numbers 0..255
        ld hl, #0x9800
        ld bc, #0x0400
2$:     ld a, c
        ld (hl+), a
        dec bc
        ld a, b
        or c
        jr nz, 2$
        ld a, #0x91
        ldh (0x40), a

main_loop:
        ld hl, #0xC000
        ld b, #0
3$:     ld a, (hl)
        add a, b
        xor #0x5A
        ld (hl+), a
        rlca
        swap a
        bit 3, a
        jr z, 4$
        inc e
4$:     dec d
        inc b
        jr nz, 3$
        ld de, #0xC100
        ld c, #32
5$:     push bc
        call mix
        pop bc
        dec c
        jr nz, 5$
        ldh a, (0x44)
        ldh (0x43), a                   ; scroll with the line: SCX
        jp main_loop

; Adds the bytes at DE and DE+1 into A with carries and stores the sum.
mix:
        ld a, (de)
        inc de
        ld b, a
        ld a, (de)
        adc a, b
        sla a
        srl b
        or b
        ld (de), a
        inc de
        ret
