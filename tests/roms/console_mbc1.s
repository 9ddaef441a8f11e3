; makebin: -yn CON-MBC1 -yt 0x02 -ya 4 -yo 64
; MBC1 with 1 MB of ROM (64 banks, bank numbers masked to 6 bits) and 32 KB
; of RAM (4 banks), as Pan Docs documents it. Every bank the checks show
; holds its number at 0x3FF0 of the bank: 0x7FF0 when it is switched in at
; 0x4000, 0x3FF0 when it shows at 0x0000.
;
; In the Zolvo model the 0x20 case fails (its MBC1 takes 0x20 as it is).

        .area _HEADER (ABS)
        .org 0x100
        nop
        jp start

        .org 0x150
start:
        ; 1: after the start, bank 1 at 0x4000.
        ld d, #1
        ld e, #1
        call check_bank
        ; 2: 0 in the 5-bit register counts as 1.
        xor a
        ld (0x2000), a
        ld d, #2
        call check_bank
        ; 3: only the low 5 bits are taken: 0x22 selects 2.
        ld a, #0x22
        ld (0x3FFF), a
        ld d, #3
        ld e, #2
        call check_bank
        ; 4: the 2-bit register gives bits 5-6: 1 and 2 make 0x22.
        ld a, #1
        ld (0x4000), a
        ld d, #4
        ld e, #0x22
        call check_bank
        ; 5: 0 in the 5-bit register counts as 1 before the 2-bit one joins:
        ; 0x20 shows 0x21.
        xor a
        ld (0x2000), a
        ld d, #5
        ld e, #0x21
        call check_bank
        ; 6: 2 in the 2-bit register makes 0x41, masked to 6 bits for 64
        ; banks: bank 1.
        ld a, #2
        ld (0x5FFF), a
        ld d, #6
        ld e, #1
        call check_bank
        ; 7: mode 1 with 1 in the 2-bit register shows bank 0x20 at 0x0000.
        ; Bank 0 leaves the area meanwhile, so the probe runs from work RAM.
        ld a, #1
        ld (0x4000), a
        ld hl, #probe
        ld de, #0xC100
        ld b, #PROBE_SIZE
1$:     ld a, (hl+)
        ld (de), a
        inc de
        dec b
        jr nz, 1$
        call 0xC100
        ld d, #7
        ld e, #0x20
        call check_a
        ; 8: back in mode 0, bank 0 at 0x0000 again.
        ld a, (0x3FF0)
        ld d, #8
        ld e, #0
        call check_a
        ; 9: external RAM is disabled after the start: it reads 0xFF.
        ld a, (0xA000)
        ld d, #9
        ld e, #0xFF
        call check_a
        ; 10: 0x0A enables it.
        ld a, #0x0A
        ld (0x0000), a
        ld a, #0x5A
        ld (0xA000), a
        ld a, (0xA000)
        ld d, #10
        ld e, #0x5A
        call check_a
        ; 11: any other value disables it: 0xFF again.
        xor a
        ld (0x1FFF), a
        ld a, (0xA000)
        ld d, #11
        ld e, #0xFF
        call check_a
        ; 12: disabled RAM takes no write; 0x1A (0x0A in the low nibble) enables.
        ld a, #0xA5
        ld (0xA000), a
        ld a, #0x1A
        ld (0x0000), a
        ld a, (0xA000)
        ld d, #12
        ld e, #0x5A
        call check_a
        ; 13: mode 1 with 2 in the 2-bit register selects RAM bank 2 (and
        ; bank 0x40 at 0x0000, masked to 0: this code stays). In mode 0, bank 0.
        ld a, #2
        ld (0x4000), a
        ld a, #1
        ld (0x6000), a
        ld a, #0x77
        ld (0xA000), a
        xor a
        ld (0x6000), a
        ld a, (0xA000)
        ld d, #13
        ld e, #0x5A
        call check_a
        ; 14: mode 1 again: RAM bank 2.
        ld a, #1
        ld (0x7FFF), a
        ld a, (0xA000)
        ld d, #14
        ld e, #0x77
        call check_a
        xor a
        ld (0x6000), a
        jp report_pass

; Copied to 0xC100: mode 1, the byte at 0x3FF0 into A, mode 0.
probe:
        ld a, #1
        ld (0x6000), a
        ld a, (0x3FF0)
        ld b, a
        xor a
        ld (0x6000), a
        ld a, b
        ret
probe_end:
PROBE_SIZE = probe_end - probe

        .include "console_mbc_check.inc"
        .include "console_report.inc"

; The markers: bank N's at 0x3FF0 of the bank (address N << 16 | 0x7FF0 for
; the linker, which puts bank N at N x 16 KB of the image).
        .org 0x3FF0
        .db 0x00
        .org 0x7FF0
        .db 0x01
        .org 0x27FF0
        .db 0x02
        .org 0x207FF0
        .db 0x20
        .org 0x217FF0
        .db 0x21
        .org 0x227FF0
        .db 0x22
