; makebin: -yn SOUNDALL -yt 0x00 -ya 0
; All four channels playing all the time: two pulses, the wave channel and
; noise, with channel 1's pitch moving every frame and the noise retriggered
; every 16 frames. Every 8 frames the frame count goes out over serial.
        .area _HEADER (ABS)

        .org 0x100
        nop
        jp start

        .org 0x150
start:
        di
        ld sp, #0xDFF0
        ld a, #0x80
        ldh (0x26), a                   ; NR52: on
        ld a, #0x77
        ldh (0x24), a                   ; NR50
        ld a, #0xFF
        ldh (0x25), a                   ; NR51: everything both sides
        ; wave RAM: a ramp 0..15, 15..0
        xor a
        ldh (0x1A), a
        ld hl, #0xFF30
        ld de, #0x0123
        ld b, #16
        ld c, #0x01
1$:     ld a, c
        ld (hl+), a
        add a, #0x22
        ld c, a
        dec b
        jr nz, 1$
        ; channel 1: duty 2, volume 12, x 1600
        ld a, #0x80
        ldh (0x11), a
        ld a, #0xC0
        ldh (0x12), a
        ld a, #0x40
        ldh (0x13), a
        ld a, #0x86
        ldh (0x14), a
        ; channel 2: duty 1, volume 10, x 1750
        ld a, #0x40
        ldh (0x16), a
        ld a, #0xA0
        ldh (0x17), a
        ld a, #0xD6
        ldh (0x18), a
        ld a, #0x86
        ldh (0x19), a
        ; channel 3: 100 %, x 1800
        ld a, #0x80
        ldh (0x1A), a
        ld a, #0x20
        ldh (0x1C), a
        ld a, #0x08
        ldh (0x1D), a
        ld a, #0x87
        ldh (0x1E), a
        ; channel 4: volume 8 decreasing slowly, divisor 2, shift 4, 15 bits
        ld a, #0x87
        ldh (0x21), a
        ld a, #0x42
        ldh (0x22), a
        ld a, #0x80
        ldh (0x23), a
        ld d, #0                        ; frame count
frame:
2$:     ldh a, (0x44)
        cp #144
        jr nz, 2$
3$:     ldh a, (0x44)
        cp #144
        jr z, 3$
        inc d
        ld a, d                         ; channel 1 period low byte follows the count
        ldh (0x13), a
        ld a, #0x06
        ldh (0x14), a
        ld a, d
        and #0x0F
        jr nz, 4$
        ld a, #0x80
        ldh (0x23), a                   ; retrigger the noise
4$:     ld a, d
        and #0x07
        jr nz, frame
        ld a, d
        ldh (0x01), a                   ; SB
        ld a, #0x81
        ldh (0x02), a                   ; SC: send
        jr frame
