; makebin: -yn LINKDRIVE -yt 0x03 -ya 1
; The driving side of a link test: 256 transfers with the internal clock,
; transfer n sending n XOR 0xA5. An answer of 0xFF means "not ready": the
; same byte is sent again, and the resends are counted at 0xA102 (low) and
; 0xA103 (high), stopping at 0xFFFF. Answer n is stored at 0xA000 + n and the
; count of answers at 0xA100 (low) and 0xA101 (high).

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
    ld (0xA102), a
    ld (0xA103), a
    ld c, #0                ; c: the transfer number
send:
    ld a, c
    xor #0xA5
    ldh (0x01), a           ; SB: the byte to send
    ld a, #0x81             ; SC: start with the internal clock
    ldh (0x02), a
wait:
    ldh a, (0x02)
    bit 7, a
    jr nz, wait
    ldh a, (0x01)
    cp #0xFF
    jr nz, answered
    ld hl, #0xA102          ; not ready: count it (up to 0xFFFF) and send again
    ld a, (hl+)
    and (hl)
    inc a
    jr z, send
    dec hl
    inc (hl)
    jr nz, send
    inc hl
    inc (hl)
    jr send
answered:
    ld h, #0xA0
    ld l, c
    ld (hl), a
    inc c
    ld a, c
    ld (0xA100), a
    jr nz, send
    ld a, #1                ; all 256: the count is 0x100
    ld (0xA101), a
done:
    jr done
