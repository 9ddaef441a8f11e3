; makebin: -yn SOUNDSCRIPT -yt 0x00 -ya 0
; Plays a script of sound register writes that the test places in work RAM at
; 0xC100 once the cartridge is loaded: byte pairs (register, value), where the
; register is the low byte of its address (0x10-0x3F). Register 0x00 waits
; `value` frames (LY passing 144); register 0x01 ends the script.
        .area _HEADER (ABS)

        .org 0x100
        nop
        jp start

        .org 0x150
start:
        di
        ld sp, #0xDFF0
        ld hl, #0xC100
next:
        ld a, (hl+)
        ld c, a
        ld a, (hl+)
        ld b, a
        ld a, c
        or a
        jr z, wait
        cp #0x01
        jr z, done
        ld a, b
        ldh (c), a
        jr next

wait:
        ld a, b
        or a
        jr z, next
1$:     ldh a, (0x44)
        cp #144
        jr nz, 1$
2$:     ldh a, (0x44)
        cp #144
        jr z, 2$
        dec b
        jr nz, 1$
        jr next

done:
        jr done
