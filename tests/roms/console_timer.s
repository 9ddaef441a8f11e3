; makebin: -yn CON-TIMER -yt 0x00 -ya 0
; The divider and the timer as one counter (console.md §3): the DIV period
; and the clear of the whole counter by a DIV write, the TIMA rate of each
; TAC clock, the extra step of a DIV write while the watched bit is 1, and the
; TAC select change of the documented example. A monochrome cartridge.
;
; Counting: a DIV write in M-cycle w clears the counter, which then steps once
; per M-cycle (§3.1, the M-cycle view), so an access in M-cycle w + k sees it
; at k: DIV reads k / 64, and a TIMA step whose falling edge comes at count k
; is seen by an access in M-cycle w + k on, as the overflow table of §3.3 has
; the overflow's own M-cycle read the stepped value. TAC clock 00/01/10/11
; watches count bit 7/1/3/5 (§3.2), so TIMA steps at counts that are
; multiples of 256/4/16/64. Results: see console_check.inc (0xC000...).
        .area _HEADER (ABS)

        .org 0x100
        nop
        jp start

        .org 0x150
        .include "console_check.inc"
        .include "console_measure.inc"

; A second DIV write when the count is d, then TIMA 3 M-cycles later (count 3
; again, before any step of the new count).
        .macro div_write_at tac, d, case, value
        ld a, #tac
        ldh (0x07), a
        xor a
        ldh (0x04), a                   ; w
        ldh (0x05), a                   ; TIMA 0 at w + 3
        wait d-6                        ; from w + 4
        ldh (0x04), a                   ; starts at w + d - 2, writes at w + d
        ldh a, (0x05)                   ; reads 3 M-cycles after that write
        expect case, value
        .endm

; The documented example (§3.2 case 2): TAC 0xFC, then `newtac` written when
; the counter's low byte is 0xF0; the counter's watched bits 1, 3, 5 and 7 are
; then those of PD's $3FF0 (0, 0, 1, 1). TIMA read 3 M-cycles later.
        .macro tac_change_at newtac, case, value
        ld a, #0xFC
        ldh (0x07), a
        xor a
        ldh (0x04), a                   ; w
        ldh (0x05), a                   ; TIMA 0 at w + 3
        ld a, #newtac                   ; w + 4, w + 5
        wait 0xF0-8                     ; from w + 6 to w + 237
        ldh (0x07), a                   ; starts at w + 238, writes at w + 240: count 0xF0
        ldh a, (0x05)                   ; reads at w + 243: count 0xF3
        expect case, value
        .endm

start:
        di
        ld sp, #0xDFFE
        xor a
        ldh (0xFF), a                   ; IE 0
        ldh (0x40), a                   ; LCD off: nothing of the LCD's can interfere
        ldh (0x0F), a
        ldh (0x06), a                   ; TMA 0
        ldh (0x07), a                   ; timer stopped

; Cases 1-4: DIV steps every 64 M-cycles from the write: counts 63, 64, 127
; and 128 give 63/64 = 0, 1, 127/64 = 1, 2.
        div_at 63, 1, 0x00
        div_at 64, 2, 0x01
        div_at 127, 3, 0x01
        div_at 128, 4, 0x02

; Case 5: a DIV write clears the whole counter, not only DIV's byte. The
; second write comes at count 60 (DIV still 0); 23 M-cycles later the count is
; 23 and DIV 0. Had the low 6 bits survived, 60 + 23 = 83 would give DIV 1.
        ldh (0x04), a                   ; w
        wait 57                         ; w + 1 .. w + 57
        ldh (0x04), a                   ; starts at w + 58, writes at w + 60
        wait 20
        ldh a, (0x04)                   ; starts 21 after that write, reads 23 after it
        expect 5, 0x00

; Cases 6-13: TIMA steps at every multiple of the period P (4, 16, 64, 256
; M-cycles for TAC 05, 06, 07, 04), so at count n * P it reads n and one
; M-cycle before it n - 1.
        tima_at 0x05, 199, 6, 49        ; 199 / 4
        tima_at 0x05, 200, 7, 50        ; 200 / 4
        tima_at 0x06, 191, 8, 11        ; 191 / 16
        tima_at 0x06, 192, 9, 12        ; 192 / 16
        tima_at 0x07, 255, 10, 3        ; 255 / 64
        tima_at 0x07, 256, 11, 4        ; 256 / 64
        tima_at 0x04, 767, 12, 2        ; 767 / 256
        tima_at 0x04, 768, 13, 3        ; 768 / 256

; Cases 14-21: a DIV write at count d gives d / P steps so far (d is never a
; multiple of P), plus one more when the watched bit of d is 1 (§3.2 case 1).
        div_write_at 0x06, 44, 14, 3    ; 44 = 0b101100, bit 3 set: 2 + 1
        div_write_at 0x06, 36, 15, 2    ; 36 = 0b100100, bit 3 clear: 2
        div_write_at 0x05, 42, 16, 11   ; 42 = 0b101010, bit 1 set: 10 + 1
        div_write_at 0x05, 41, 17, 10   ; 41 = 0b101001, bit 1 clear: 10
        div_write_at 0x07, 100, 18, 2   ; 100 = 0b1100100, bit 5 set: 1 + 1
        div_write_at 0x07, 80, 19, 1    ; 80 = 0b1010000, bit 5 clear: 1
        div_write_at 0x04, 200, 20, 1   ; 200 = 0b11001000, bit 7 set: 0 + 1
        div_write_at 0x04, 100, 21, 0   ; bit 7 clear: 0

; Cases 22-25: from clock 00 (bit 7, 1 at count 0xF0) to another clock. Bit 1
; (TAC 05) and bit 3 (06) are 0: a falling edge, one step; bit 5 (07) is 1 and
; 04 keeps bit 7: none. Until the read (count 0xF3) no clock has an edge of
; its own (bit 1 next falls at 0xF4, the others at 0x100).
        tac_change_at 0x05, 22, 1
        tac_change_at 0x06, 23, 1
        tac_change_at 0x04, 24, 0
        tac_change_at 0x07, 25, 0

        xor a
        ldh (0x07), a
        jp report_pass

        .include "console_report.inc"
