; makebin: -yn CON-VBLANK -yt 0x00 -ya 0
; The VBlank interrupt and the mode-2 STAT source around line 144 on the
; monochrome console (console.md §2, §6.4): VBlank is requested as line 144
; begins, 114 M-cycles after line 143 begins; the mode-2 source also pulses
; at the start of line 144 ([gap]: the accepted behaviour console.md gives),
; so a program selecting only it gets a STAT request there, and none on
; lines 145-153. IME is 0: HALT ends as IE & IF becomes non-zero (§1.7).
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
        ld a, #0x91
        ldh (0x40), a
        ld a, #0xFF
        ldh (0x45), a                   ; LYC never LY
        ld a, #0x20
        ldh (0x41), a                   ; the mode-2 source alone

; Case 1: the time from line 143's start to the VBlank request. IE STAT: the
; HALT ends as line 143's mode 2 begins (W, M-cycle X + 1 of the line's X
; with no wake-up latency); the counter cleared at W + 2, TIMA (every 4
; M-cycles) 0 at W + 5; IE VBlank alone, IF cleared; the next HALT ends as
; line 144 begins, X + 114 + 1 with the same latency, TIMA read at
; X + 117: 114 M-cycles after the clear, 114 / 4 = 28 (the same latency on
; both ends cancels; the read's 2 M-cycles past the clear are within the step).
        ld a, #0x05
        ldh (0x07), a
        ld a, #0x02
        ldh (0xFF), a
        at_line 142
        at_mode 0
        clear_requests
        halt
        ldh (0x04), a                   ; W + 2 (A is 0)
        ldh (0x05), a                   ; W + 5
        inc a
        ldh (0xFF), a                   ; IE VBlank
        dec a
        ldh (0x0F), a
        halt
        ldh a, (0x05)                   ; reads 2 M-cycles after the HALT's end
        expect 1, 28

; Case 2: VBlank and the mode-2 pulse come together as line 144 begins: with
; IE both, IF cleared in line 143, the HALT ends there and IF, read 6
; M-cycles later, holds both: 0x03.
; Case 3: LY reads 144 then.
; Case 4: from line 144's start to line 0's, 10 lines of 114 M-cycles: the
; counter cleared 2 M-cycles after the first HALT ends (TIMA every 16
; M-cycles, 0 three later), then IE STAT alone, IF cleared, a second HALT,
; which ends at line 0's mode 2 (none on 145-153), TIMA read 2 M-cycles
; after: 1140 M-cycles, 1140 / 16 = 71.
; Cases 5-6: and that second HALT ended in line 0's mode 2: LY 0, mode 2.
        ld a, #0x06
        ldh (0x07), a
        ld a, #0x03
        ldh (0xFF), a
        at_line 143
        clear_requests
        halt
        ldh (0x04), a                   ; A is 0
        ldh (0x05), a
        ldh a, (0x0F)
        ld c, a
        ld a, #0x02
        ldh (0xFF), a
        xor a
        ldh (0x0F), a
        halt
        ldh a, (0x05)
        ld d, a
        ldh a, (0x44)
        ld e, a
        ldh a, (0x41)
        and #0x03
        ld b, a
        ld a, c
        and #0x03
        expect 2, 0x03
        ld a, d
        expect 4, 71
        ld a, e
        expect 5, 0
        ld a, b
        expect 6, 0x02
        at_line 143
        at_line 144
        ldh a, (0x44)
        expect 3, 144

        jp report_pass

        .include "console_report.inc"
