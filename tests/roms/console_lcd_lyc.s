; makebin: -yn CON-LYC -yt 0x00 -ya 0
; LY and LYC on the monochrome console (console.md §6.3, §6.4): LYC compared
; constantly, and line 153, where LY reads 153 only for about its first
; M-cycle and 0 after ([gap]: the accepted behaviour console.md gives), so
; LYC 153 matches only briefly and LYC 0 matches from early in line 153.
; IE is STAT alone and IME 0: HALT ends as the STAT line rises (§1.7).
; Results: see console_check.inc (0xC000: case, read, expected low, high).
        .area _HEADER (ABS)

        .org 0x100
        nop
        jp start

        .org 0x150
        .include "console_check.inc"
        .include "console_lcd_wait.inc"

start:
        di
        ld sp, #0xDFFE
        ld a, #0x02
        ldh (0xFF), a                   ; IE: STAT
        ld a, #0x91
        ldh (0x40), a
        ld a, #0x05
        ldh (0x07), a                   ; TIMA every 4 M-cycles

; Cases 1-3: LYC is compared constantly, not once a line: in line 0x50's
; mode 3, LYC 0xFF, the LYC source selected, IF cleared; writing LYC 0x50
; sets STAT bit 2 at once (1: 0x04) and raises the line (2: IF 0x02);
; writing 0x4F clears the bit at once (3). All read within that mode 3 (43
; M-cycles), checked after.
        ld a, #0xFF
        ldh (0x45), a
        ld a, #0x40
        ldh (0x41), a
        at_line 0x50
        at_mode 3
        clear_requests
        ld a, #0x50
        ldh (0x45), a
        ldh a, (0x41)
        and #0x04
        ld b, a
        lcd_requests
        ld c, a
        ld a, #0x4F
        ldh (0x45), a
        ldh a, (0x41)
        and #0x04
        ld d, a
        ld a, b
        expect 1, 0x04
        ld a, c
        expect 2, 0x02
        ld a, d
        expect 3, 0x00

; Cases 4-6: LYC 153. In line 152 no match (4: STAT bit 2 0). The match
; at the start of line 153 raises the line: the HALT ends. Right after, LY
; already reads 0 (5) and the match is over, in mode 1 (6: STAT & 7 = 0x01).
        ld a, #153
        ldh (0x45), a
        at_line 152
        ldh a, (0x41)
        and #0x04
        expect 4, 0x00
        clear_requests
        halt
        nop
        ldh a, (0x44)
        expect 5, 0x00
        ldh a, (0x41)
        and #0x07
        expect 6, 0x01

; Cases 7-9: LYC 0 matches from early in line 153. IF cleared in line 152;
; the HALT ends as the match begins, in mode 1 with the match flag (9: STAT
; & 7 = 0x05, read after the timing). Timed: the counter cleared in M-cycle
; w, 2 M-cycles after the HALT's end W (the LDH writes in its 3rd), TIMA 0
; at w + 3; STAT polled every 10 M-cycles from w + 6 until line 0's mode 2,
; TIMA read 9 M-cycles after the poll that saw it. Line 153 begins in
; M-cycle X and line 0 in X + 114. With the match from X + 1 (LY reads 153
; for about the first M-cycle) and no wake-up latency, W = X + 2, w = X + 4,
; the poll at w + 116 (X + 120) is the first to see mode 2, TIMA read at
; w + 125: 125 / 4 = 31 (7). Any w from X + 1 to X + 7 gives 31 (a match or
; a wake-up up to 5 M-cycles later, the wake-up latency being a [gap]); 8 to
; 17 gives 28, still early in the line, and is allowed. A match at line 0
; instead would end the HALT in mode 2 (case 9).
        xor a
        ldh (0x45), a
        at_line 152
        clear_requests
        halt
        ldh (0x04), a                   ; w
        ldh (0x05), a                   ; TIMA 0 at w + 3 (A is 0)
1$:     ldh a, (0x41)
        and #0x03
        cp #0x02
        jr nz, 1$
        ldh a, (0x05)
        ld c, a
        expect_range 7, 29, 31
; Case 8: in line 0, LYC 0 still matches: STAT bit 2.
        ldh a, (0x41)
        and #0x04
        expect 8, 0x04
; Case 9: the wake-up itself was in line 153, mode 1 with the match: check
; it from a second HALT at the same point.
        at_line 152
        clear_requests
        halt
        ldh a, (0x41)
        and #0x07
        expect 9, 0x05

        jp report_pass

        .include "console_report.inc"
