; makebin: -yn CON-MBC2 -yt 0x05 -ya 0 -yo 16
; MBC2 with 256 KB of ROM (16 banks), as Pan Docs documents it: in
; 0x0000-0x3FFF, address bit 8 picks the register (clear: RAM enable; set:
; the 4-bit ROM bank, 0 counting as 1), and its own 512 half-bytes of RAM at
; 0xA000-0xA1FF repeat through 0xBFFF, their upper half reading 1s. Every
; bank the checks show holds its number at 0x7FF0.
;
; In the Zolvo model case 4 fails (its MBC2 takes the bank only at
; 0x2000-0x3FFF).

        .area _HEADER (ABS)
        .org 0x100
        nop
        jp start

        .org 0x150
start:
        ; 1: bank 1 after the start.
        ld d, #1
        ld e, #1
        call check_bank
        ; 2: 0x2100 (bit 8 set) is the ROM bank.
        ld a, #3
        ld (0x2100), a
        ld d, #2
        ld e, #3
        call check_bank
        ; 3: 0x2000 (bit 8 clear) is the RAM enable: the bank stays 3.
        ld a, #5
        ld (0x2000), a
        ld d, #3
        call check_bank
        ; 4: 0x0100 (bit 8 set, below 0x2000) is the ROM bank too.
        ld a, #5
        ld (0x0100), a
        ld d, #4
        ld e, #5
        call check_bank
        ; 5: 4 bits: 0x17 selects 7.
        ld a, #0x17
        ld (0x3F00), a
        ld d, #5
        ld e, #7
        call check_bank
        ; 6: 0 counts as 1.
        xor a
        ld (0x2100), a
        ld d, #6
        ld e, #1
        call check_bank
        ; 7: RAM disabled after the start: 0xFF.
        ld a, (0xA000)
        ld d, #7
        ld e, #0xFF
        call check_a
        ; 8: enabled, 0x5A keeps its low half: 0xFA.
        ld a, #0x0A
        ld (0x0000), a
        ld a, #0x5A
        ld (0xA000), a
        ld a, (0xA000)
        ld d, #8
        ld e, #0xFA
        call check_a
        ; 9: 0xA200 and 0xBE00 are 0xA000 again.
        ld a, (0xA200)
        ld d, #9
        call check_a
        ld a, (0xBE00)
        call check_a
        ; 10: a write to 0xA3FF reaches 0xA1FF.
        ld a, #0x03
        ld (0xA3FF), a
        ld a, (0xA1FF)
        ld d, #10
        ld e, #0xF3
        call check_a
        ; 11: a ROM bank write leaves the RAM enabled.
        ld a, #2
        ld (0x2100), a
        ld a, (0xA000)
        ld d, #11
        ld e, #0xFA
        call check_a
        ; 12: disabled again: 0xFF.
        xor a
        ld (0x0000), a
        ld a, (0xA000)
        ld d, #12
        ld e, #0xFF
        call check_a
        jp report_pass

        .include "console_mbc_check.inc"
        .include "console_report.inc"

        .org 0x7FF0
        .db 0x01
        .org 0x27FF0
        .db 0x02
        .org 0x37FF0
        .db 0x03
        .org 0x57FF0
        .db 0x05
        .org 0x77FF0
        .db 0x07
