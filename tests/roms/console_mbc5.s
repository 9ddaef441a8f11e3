; makebin: -yn CON-MBC5 -yt 0x1A -ya 16 -yo 512
; MBC5 with 8 MB of ROM (512 banks) and 128 KB of RAM (16 banks), as Pan
; Docs documents it: a 9-bit ROM bank, its low 8 bits at 0x2000-0x2FFF and
; bit 8 at 0x3000-0x3FFF, bank 0 allowed at 0x4000; RAM banks 0-15. Banks
; 0, 1 and 0xFF hold their number at 0x3FF0 of the bank, low byte first
; (0x7FF0 and 0x7FF1 when switched in), high byte 0. The assembler's
; addresses reach bank 0xFF at most, so the banks from 0x100 on keep the
; image's fill, 0xFF 0xFF: a high byte 0xFF tells them from every marked
; bank, and so from the bank bit 8 would give if it were lost.
;
; In the Zolvo model case 5 fails (its MBC5 shows bank 1 for bank 0).

        .area _HEADER (ABS)
        .org 0x100
        nop
        jp start

        .org 0x150
start:
        ; 1: bank 1 after the start.
        ld d, #1
        ld bc, #0x0001
        call check_bank9
        ; 2: bit 8 from 0x3000: bank 0x101, unmarked (not bank 1).
        ld a, #1
        ld (0x3000), a
        ld d, #2
        ld bc, #0xFFFF
        call check_bank9
        ; 3: the low 8 bits: 0x1FF, the last bank, unmarked (not bank 0xFF).
        ld a, #0xFF
        ld (0x2FFF), a
        ld d, #3
        ld bc, #0xFFFF
        call check_bank9
        ; 4: 0x3000 takes only bit 0: 0xFE clears bit 8, bank 0xFF.
        ld a, #0xFE
        ld (0x3FFF), a
        ld d, #4
        ld bc, #0x00FF
        call check_bank9
        ; 5: bank 0 shows at 0x4000.
        xor a
        ld (0x2000), a
        ld d, #5
        ld bc, #0x0000
        call check_bank9
        ; 6: RAM disabled after the start: 0xFF.
        ld a, (0xA000)
        ld d, #6
        ld e, #0xFF
        call check_a
        ; 7: enabled; bank 15 holds 0x77, bank 0 0x11; 0x1F selects bank 15
        ; (4 bits).
        ld a, #0x0A
        ld (0x0000), a
        ld a, #0x0F
        ld (0x4000), a
        ld a, #0x77
        ld (0xA000), a
        xor a
        ld (0x4000), a
        ld a, #0x11
        ld (0xA000), a
        ld a, #0x1F
        ld (0x5FFF), a
        ld a, (0xA000)
        ld d, #7
        ld e, #0x77
        call check_a
        ; 8: bank 0 again.
        xor a
        ld (0x4000), a
        ld a, (0xA000)
        ld d, #8
        ld e, #0x11
        call check_a
        jp report_pass

; The bank at 0x4000 must be BC: C at 0x7FF0, B at 0x7FF1. D holds the case.
check_bank9:
        ld e, c
        call check_bank
        ld a, (0x7FF1)
        ld e, b
        jp check_a

        .include "console_mbc_check.inc"
        .include "console_report.inc"

; The markers of banks 0, 1 and 0xFF (bank N at N << 16 | 0x7FF0 for the
; linker, which puts bank N at N x 16 KB of the image).
        .org 0x3FF0
        .db 0x00, 0x00
        .org 0x7FF0
        .db 0x01, 0x00
        .org 0xFF7FF0
        .db 0xFF, 0x00
