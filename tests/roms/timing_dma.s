; makebin: -yn TIMINGDMA -yt 0x00 -ya 0 -yc
; The OAM transfer and the colour machine's VRAM transfers: general (all at
; once) and HBlank-paced (one 16-byte block at the start of each HBlank).
; Results go to a log at 0xC000 (HL), sent over serial at the end.
        .area _HEADER (ABS)

        .org 0x100
        nop
        jp start

        .org 0x150
start:
        di
        ld sp, #0xDFF0
        xor a
        ldh (0xFF), a
        ; 256 bytes of pattern at 0xC100: byte i holds i + 0x40.
        ld hl, #0xC100
        ld a, #0x40
1$:     ld (hl+), a
        inc a
        cp #0x40
        jr nz, 1$
        ld hl, #0xC000

; Test 1: OAM transfer from work RAM (page 0xC1) and from the cartridge (page 0x05).
        ld a, #0xC1
        ldh (0x46), a
        ld a, (0xFE00)
        ld (hl+), a
        ld a, (0xFE9F)
        ld (hl+), a
        ld a, #0x05
        ldh (0x46), a
        ld a, (0xFE00)
        ld (hl+), a
        ld a, (0xFE9F)
        ld (hl+), a

; Test 2: general transfer of two blocks from 0xC10F (low nibble ignored:
; 0xC100) to 0x8805 (0x8800): 32 bytes, HDMA5 then reads 0xFF.
        ld a, #0xC1
        ldh (0x51), a
        ld a, #0x0F
        ldh (0x52), a
        ld a, #0xE8                     ; only bits 0-4 count: 0x08
        ldh (0x53), a
        ld a, #0x05
        ldh (0x54), a
        ld a, #0x01
        ldh (0x55), a
        ldh a, (0x55)
        ld (hl+), a
        ld a, (0x8800)
        ld (hl+), a
        ld a, (0x881F)
        ld (hl+), a
        ld a, (0x8820)
        ld (hl+), a

; Test 3: HBlank transfer of three blocks from 0xC120 to 0x8900, started in
; mode 2 of line 10: one block at the HBlank of lines 10, 11 and 12.
        ld a, #0x20
        ldh (0x52), a
        ld a, #0x09
        ldh (0x53), a
        xor a
        ldh (0x54), a
        ld b, #10
        call wait_line
        ld a, #0x82
        ldh (0x55), a
        ldh a, (0x55)
        ld (hl+), a
        ld a, (0x8900)
        ld (hl+), a
        ld b, #11
        call wait_line
        ldh a, (0x55)
        ld (hl+), a
        ld a, (0x890F)
        ld (hl+), a
        ld a, (0x8910)
        ld (hl+), a
        ld b, #12
        call wait_line
        ldh a, (0x55)
        ld (hl+), a
2$:     ldh a, (0x55)
        cp #0xFF
        jr nz, 2$
        ldh a, (0x44)
        ld (hl+), a
        ld a, (0x892F)
        ld (hl+), a
        ld a, (0x8930)
        ld (hl+), a

; Test 4: a write with bit 7 clear stops an HBlank transfer after its first
; block (0xC160 to 0x8A00); HDMA5 keeps the written 0x00.
        ld a, #0x60
        ldh (0x52), a
        ld a, #0x0A
        ldh (0x53), a
        ld b, #20
        call wait_line
        ld a, #0x83
        ldh (0x55), a
        ld b, #21
        call wait_line
        ldh a, (0x55)
        ld (hl+), a
        xor a
        ldh (0x55), a
        ld b, #25
        call wait_line
        ldh a, (0x55)
        ld (hl+), a
        ld a, (0x8A0F)
        ld (hl+), a
        ld a, (0x8A10)
        ld (hl+), a

; Test 5: with the LCD off an HBlank transfer does not start (0xC180 to 0x8B00).
        ld a, #0x80
        ldh (0x52), a
        ld a, #0x0B
        ldh (0x53), a
        ld a, #0x11
        ldh (0x40), a
        ld a, #0x83
        ldh (0x55), a
        ld a, #0x91
        ldh (0x40), a
        ld b, #5
        call wait_line
        ldh a, (0x55)
        ld (hl+), a
        ld a, (0x8B00)
        ld (hl+), a

; Report.
        ld hl, #0xC000
        ld c, #4
        call print_bytes
        ld c, #4
        call print_bytes
        ld c, #9
        call print_bytes
        ld c, #4
        call print_bytes
        ld c, #2
        call print_bytes
        jp report_done

; Returns once LY equals B.
wait_line:
        ldh a, (0x44)
        cp b
        jr nz, wait_line
        ret

        .org 0x500                      ; OAM transfer source in the cartridge
        .db 0xA5
        .org 0x59F
        .db 0x5A

        .org 0x600
        .include "timing_report.inc"
