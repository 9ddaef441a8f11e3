; makebin: -yn STATECORNERS -yt 0x00 -ya 0 -yc
; For machine-state tests: runs at double speed, starts an HBlank VRAM transfer
; of 16 blocks every frame, waits for each frame halted, sends a running count
; over serial, and switches the LCD off for a while every fourth frame.
        .area _HEADER (ABS)

        .org 0x40
        reti                            ; VBlank: only ends the HALT

        .org 0x100
        nop
        jp start

        .org 0x150
start:
        di
        ld sp, #0xDFF0
        ld a, #0x01
        ldh (0x4D), a
        .db 0x10                        ; STOP: switch to double speed
        nop
        ld a, #0x01
        ldh (0xFF), a                   ; VBlank only
        xor a
        ldh (0x0F), a
        ld b, #0                        ; frame count
        ei
frame:
        ld a, #0xC0                     ; source 0xC000
        ldh (0x51), a
        xor a
        ldh (0x52), a
        ldh (0x53), a                   ; destination 0x8000
        ldh (0x54), a
        ld a, #0x8F                     ; HBlank-paced, 16 blocks
        ldh (0x55), a
        halt
        nop
        inc b
        ld a, b
        ld (0xC000), a                  ; the next transfer carries the count
        ldh (0x01), a
        ld a, #0x81
        ldh (0x02), a                   ; send it
        ld a, b
        and #0x03
        jr nz, frame
        xor a
        ldh (0x40), a                   ; LCD off
        ld c, a
1$:     dec c
        jr nz, 1$
        ld a, #0x91
        ldh (0x40), a                   ; LCD on again
        jr frame
