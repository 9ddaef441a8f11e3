; makebin: -yn LINKWAIT -yt 0x03 -ya 1
; The waiting side of a link test: after 60 frames it waits on the external
; clock for 256 bytes from the partner, storing byte n at 0xA000 + n and the
; count at 0xA100 (low) and 0xA101 (high). Transfer n is answered with
; (n XOR 0x33) AND 0xFE, never 0xFF, and the port is armed again at once.

    .area _HEADER (ABS)

    .org 0x100
    nop
    jp start

    .org 0x150
start:
    ld a, #0x0A             ; enable cartridge RAM
    ld (0x0000), a
    xor a
    ld (0xA100), a
    ld (0xA101), a
    ld b, #60               ; not ready for the first 60 frames
delay:
    ldh a, (0x44)           ; LY: wait for line 144, then for it to pass
    cp #144
    jr nz, delay
delay_end:
    ldh a, (0x44)
    cp #144
    jr z, delay_end
    dec b
    jr nz, delay

    ld c, #0                ; c: the transfer number
next:
    ld a, c
    xor #0x33
    and #0xFE
    ldh (0x01), a           ; SB: the answer
    ld a, #0x80             ; SC: wait on the external clock
    ldh (0x02), a
wait:
    ldh a, (0x02)
    bit 7, a
    jr nz, wait
    ld h, #0xA0
    ld l, c
    ldh a, (0x01)
    ld (hl), a              ; the byte received
    inc c
    ld a, c
    ld (0xA100), a
    jr nz, next
    ld a, #1                ; all 256: the count is 0x100
    ld (0xA101), a
done:
    jr done
