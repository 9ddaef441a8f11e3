; makebin: -yn CHEATPROBE -yt 0x01 -ya 0 -yo 4
; MBC1, four ROM banks: reads a byte of the fixed bank (0x0200), the byte at
; 0x4123 in banks 1 and 2, and a work-RAM byte (0xC100) that it cleared one
; frame before, and sends the four over serial as hex: "05 11 22 00" as
; assembled. Cheat codes show in what it reads.
        .area _HEADER (ABS)

        .org 0x100
        nop
        jp start

        .org 0x150
start:
        di
        ld sp, #0xDFF0
        xor a
        ld (0xC100), a
        ; A whole frame's start of vertical blank comes between the clear and
        ; the read: wait for line 143, then for line 144.
1$:     ldh a, (0x44)
        cp #143
        jr nz, 1$
2$:     ldh a, (0x44)
        cp #144
        jr nz, 2$
        ld a, (0x0200)
        call print_hex
        call space
        ld a, #1
        ld (0x2000), a
        ld a, (0x4123)
        call print_hex
        call space
        ld a, #2
        ld (0x2000), a
        ld a, (0x4123)
        call print_hex
        call space
        ld a, (0xC100)
        call print_hex
        ld a, #0x0A
        call send_byte
        jp report_done

space:
        ld a, #0x20
        jp send_byte

        .org 0x200
        .db 0x05

        .org 0x400
        .include "timing_report.inc"

        .org 0x14123
        .db 0x11
        .org 0x24123
        .db 0x22
        .org 0x34123
        .db 0x33
