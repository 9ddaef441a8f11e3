; makebin: -yn CON-RELOAD -yt 0x00 -ya 0
; The timer's overflow (console.md §3.3): for one M-cycle (A) after the step
; from 0xFF TIMA reads 0x00, in the next (B) it takes TMA and IF bit 2 is set;
; a TIMA write in A cancels the reload and the request, a TIMA write in B is
; lost, a TMA write in B reaches TIMA (the new value, as console.md says to
; model), and a write of 0x00 starts no reload. A monochrome cartridge.
;
; Counting as in console_timer.s: after a DIV write in M-cycle w, an access in
; w + k sees the count k. With TAC 05 TIMA steps at counts 4, 8, 12, ...; TIMA
; is set to 0xFE at w + 3, so it steps to 0xFF at w + 4 and overflows at w + 8:
; M-cycle A is w + 8, B is w + 9, and at w + 12 TIMA steps from TMA on.
; Results: see console_check.inc (0xC000...).
        .area _HEADER (ABS)

        .org 0x100
        nop
        jp start

        .org 0x150
        .include "console_check.inc"

TMA_VALUE = 0x80

; The overflow set up: TIMA 0 first (no overflow for a long while), IF 0,
; then the DIV write in M-cycle w and TIMA 0xFE at w + 3. The next
; instruction starts at w + 4.
        .macro overflow_at_w8
        xor a
        ldh (0x05), a
        ldh (0x0F), a
        ld a, #0xFE
        ldh (0x04), a                   ; w (any value clears the counter)
        ldh (0x05), a                   ; TIMA 0xFE at w + 3
        .endm

; Register `reg` read at w + k.
        .macro read_at reg, k, mask, case, value
        overflow_at_w8
        wait k-6                        ; from w + 4
        ldh a, (reg)                    ; starts at w + k - 2, reads at w + k
        and #mask
        expect case, value
        .endm

; C written to (HL) at w + k; TIMA then read through DE (0xFF05) at w + k + 2.
        .macro write_at k
        overflow_at_w8
        wait k-5                        ; from w + 4
        ld (hl), c                      ; starts at w + k - 1, writes at w + k
        ld a, (de)                      ; starts at w + k + 1, reads at w + k + 2
        .endm

start:
        di
        ld sp, #0xDFFE
        xor a
        ldh (0xFF), a                   ; IE 0: requests only show in IF
        ldh (0x40), a                   ; LCD off
        ld a, #TMA_VALUE
        ldh (0x06), a
        ld a, #0x05
        ldh (0x07), a                   ; TIMA steps every 4 M-cycles from here on
        ld de, #0xFF05

; Cases 1-5: TIMA at w + 7 (0xFF), w + 8 (A: 0x00), w + 9 (B: TMA), w + 11
; (TMA, the next step comes at w + 12) and w + 12 (TMA + 1).
        read_at 0x05, 7, 0xFF, 1, 0xFF
        read_at 0x05, 8, 0xFF, 2, 0x00
        read_at 0x05, 9, 0xFF, 3, TMA_VALUE
        read_at 0x05, 11, 0xFF, 4, TMA_VALUE
        read_at 0x05, 12, 0xFF, 5, TMA_VALUE+1

; Cases 6-7: IF bit 2 is still 0 in A and set in B.
        read_at 0x0F, 8, 0x04, 6, 0x00
        read_at 0x0F, 9, 0x04, 7, 0x04

; Cases 8-9: TIMA 0x33 written in A (w + 8) stays (read at w + 10, before the
; step at w + 12): no reload, and IF bit 2 stays 0.
        ld hl, #0xFF05
        ld c, #0x33
        write_at 8
        expect 8, 0x33
        ldh a, (0x0F)
        and #0x04
        expect 9, 0x00

; Cases 10-11: TIMA 0x33 written in B (w + 9) is lost: TMA at w + 11, IF bit 2 set.
        ld hl, #0xFF05
        ld c, #0x33
        write_at 9
        expect 10, TMA_VALUE
        ldh a, (0x0F)
        and #0x04
        expect 11, 0x04

; Cases 12-13: TMA 0x44 written in B reaches TIMA in that M-cycle: TIMA 0x44
; at w + 11 (the old TMA, 0x80, would be there had it not); the request stands.
        ld hl, #0xFF06
        ld c, #0x44
        write_at 9
        expect 12, 0x44
        ldh a, (0x0F)
        and #0x04
        expect 13, 0x04
        ld a, #TMA_VALUE
        ldh (0x06), a

; Cases 14-15: writing 0x00 to TIMA is no overflow. The DIV write at w, TIMA
; 0 at w + 3, read at w + 5: one step (count 4), 0x01, not TMA; IF bit 2 0.
        xor a
        ldh (0x0F), a
        ldh (0x04), a                   ; w
        ldh (0x05), a                   ; TIMA 0 at w + 3
        ld a, (de)                      ; starts at w + 4, reads at w + 5
        expect 14, 0x01
        ldh a, (0x0F)
        and #0x04
        expect 15, 0x00

        xor a
        ldh (0x07), a
        jp report_pass

        .include "console_report.inc"
