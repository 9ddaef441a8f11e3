; makebin: -yn CON-MODE3 -yt 0x00 -ya 0
; The length of mode 3 (console.md §6.1, §6.2) on the monochrome console:
; 172 dots, plus SCX mod 8, plus 6 when the window starts on the line, plus
; each object's 6 to 11 dots by its position. Each value is a threshold: the
; first n at which a probe n M-cycles after the start of line 0x40 (its
; mode-2 STAT rise, console_lcd_probe.inc) reads STAT mode 3, or mode 0.
; Both thresholds of a difference come from the same sync, so a penalty of
; a multiple of 4 dots moves the mode-0 threshold by exactly a quarter of
; it; any other penalty P by floor(P / 4) or that plus 1, depending on the
; dot within an M-cycle where the line starts (undocumented, the same for
; every line: 456 dots are 114 M-cycles).
; Results: see console_check.inc (0xC000: case, read, expected low, high).
        .area _HEADER (ABS)

        .org 0x100
        nop
        jp start

        .org 0x150
        .include "console_check.inc"
        .include "console_lcd_probe.inc"

M3 = 0xC0E0                             ; the mode-3 threshold, SCX 0
M0 = 0xC0E1                             ; the mode-0 threshold by SCX 0..7
SCX_D = 0xC0D0                          ; M0[s] - M0[0] by SCX s

; Sets up the line while the LCD is off (OAM and all registers open), then
; switches it on. The bytes after the CALL: LCDC, SCX, WX, the number of
; objects, their X positions. The objects cover line SYNC_LINE (OAM Y =
; line + 16, 8x8), every other object is off every line (Y 0).
setup:
1$:     ldh a, (0x44)                   ; switch off in VBlank
        cp #144
        jr nz, 1$
        xor a
        ldh (0x40), a
        ld hl, #0xFE00                  ; OAM all 0
2$:     ld (hl+), a
        ld a, l
        cp #0xA0
        ld a, #0
        jr nz, 2$
        pop hl
        ld a, (hl+)
        ld c, a                         ; LCDC
        ld a, (hl+)
        ldh (0x43), a                   ; SCX
        ld a, (hl+)
        ldh (0x4B), a                   ; WX
        ld a, #0x20
        ldh (0x4A), a                   ; WY 0x20: the window's lines include the sync line
        ld b, (hl)                      ; the count
        inc hl
        ld de, #0xFE00
        inc b
        jr 4$
3$:     ld a, #SYNC_LINE + 16
        ld (de), a
        inc e
        ld a, (hl+)
        ld (de), a
        inc e
        inc e
        inc e
4$:     dec b
        jr nz, 3$
        push hl
        ld a, c
        ldh (0x40), a
        ret

; The mode-0 threshold with the line set up by the bytes that follow, minus
; M0[base_scx], must lie in low..high.
        .macro penalty case, base_scx, low, high
        find_from M0+base_scx, low-1, 0x03, 0x00
        minus M0+base_scx
        expect_range case, low, high
        .endm

start:
        di
        ld sp, #0xDFFE
        ld a, #0x02
        ldh (0xFF), a                   ; IE: STAT only; IME stays 0
        xor a
        ldh (0x42), a                   ; SCY
        use_sync sync_line
        probe_address 0xFF41

; Case 1: mode 3 begins 80 dots into the line: the read of n + 4 M-cycles
; after the one where the line starts (no wake-up latency) sees it first at
; n = 80 / 4 - 4 = 16. The wake-up latency is a [gap] (console.md §1.7) and
; the dot within its M-cycle at which a read sees the mode is undocumented:
; 2 M-cycles of slack either way.
        call setup
        .db 0x91, 0, 0, 0
        ld c, #8
        find 0x03, 0x03
        ld (M3), a
        expect_range 1, 14, 18

; Case 2: mode 0 begins 80 + 172 = 252 dots in: n = 63 - 4 = 59, the same
; slack. Case 3: so mode 3 lasts 172 dots, 43 M-cycles exactly (a multiple
; of 4: the same sync for both).
        ld c, #50
        find 0x03, 0x00
        ld (M0), a
        expect_range 2, 57, 61
        minus M3
        expect 3, 43

; Cases 0x11-0x17: SCX s adds s mod 8 dots: M0[s] - M0[0] is floor(s / 4)
; or one more.
        .macro scx_case sc
        call setup
        .db 0x91, sc, 0, 0
        find_from M0, sc/4-1, 0x03, 0x00
        ld (M0 + sc), a
        minus M0
        ld (SCX_D + sc), a
        expect_range 0x10+sc, sc/4, (sc+3)/4
        .endm
        scx_case 1
        scx_case 2
        scx_case 3
        scx_case 4
        scx_case 5
        scx_case 6
        scx_case 7

; Cases 0x19-0x1B: and with the same phase, SCX s + 4 adds exactly 4 dots
; more than s: D[s + 4] - D[s] = 1.
        .macro scx_step sc
        ld a, (SCX_D + sc + 4)
        minus SCX_D+sc
        expect 0x18+sc, 1
        .endm
        scx_step 1
        scx_step 2
        scx_step 3

; Case 4: SCX does not move the start of mode 3 (mode 2 is always 80 dots):
; with SCX 7 the mode-3 threshold is case 1's.
        ld a, (M3)
        ld c, a
        dec c
        find 0x03, 0x03
        minus M3
        expect 4, 0

; Cases 0x20-0x23: the window starting on the line adds 6 dots (WY 0x20, so
; its Y condition holds from line 0x20 on, §7.5).
; 0x20: WX 0x57, window from x 80: 6 dots, 1 or 2 M-cycles.
        call setup
        .db 0xB1, 0, 0x57, 0
        penalty 0x20, 0, 1, 2
; 0x21: and SCX 2: 6 + 2 = 8 dots, exactly 2 against SCX 0.
        call setup
        .db 0xB1, 2, 0x57, 0
        penalty 0x21, 0, 2, 2
; 0x22: WX 0x5A (window from x 83) and an object at OAM X 96 (x 88): 6 for
; the window; the object's pixel 88 is 5 into the window's first tile, so
; n = 7 - 5 = 2 pixels right of it: max(0, 2 - 2) + 6 = 6. 12, exactly 3.
        call setup
        .db 0xB3, 0, 0x5A, 1, 96
        penalty 0x22, 0, 3, 3
; 0x23: the same object without the window: x 88 starts a background tile,
; n = 7: 5 + 6 = 11 dots, 2 or 3 M-cycles.
        call setup
        .db 0x93, 0, 0, 1, 96
        penalty 0x23, 0, 2, 3

; Cases 0x30-0x3F: objects (LCDC 0x93, 8x8), SCX 0 unless said. An object at
; OAM X has its leftmost pixel at P = X - 8; the background tile holding P
; has n = 7 - (P mod 8) pixels right of it; the first object in a tile adds
; max(0, n - 2) + 6, each later object in the same tile 6; OAM X 0 always
; adds 11 (§6.2).
; 0x30: X 0: 11 dots.
        call setup
        .db 0x93, 0, 0, 1, 0
        penalty 0x30, 0, 2, 3
; 0x31: X 8, P 0, n 7: 5 + 6 = 11.
        call setup
        .db 0x93, 0, 0, 1, 8
        penalty 0x31, 0, 2, 3
; 0x32: X 11, P 3, n 4: 2 + 6 = 8, exactly 2.
        call setup
        .db 0x93, 0, 0, 1, 11
        penalty 0x32, 0, 2, 2
; 0x33: X 13, P 5, n 2: 0 + 6 = 6.
        call setup
        .db 0x93, 0, 0, 1, 13
        penalty 0x33, 0, 1, 2
; 0x34: X 15, P 7, n 0: 6.
        call setup
        .db 0x93, 0, 0, 1, 15
        penalty 0x34, 0, 1, 2
; 0x35: X 8 and X 16, two tiles: 11 + 11 = 22.
        call setup
        .db 0x93, 0, 0, 2, 8, 16
        penalty 0x35, 0, 5, 6
; 0x36: X 8 twice, one tile: 11 + 6 = 17.
        call setup
        .db 0x93, 0, 0, 2, 8, 8
        penalty 0x36, 0, 4, 5
; 0x37: X 13 twice: 6 + 6 = 12, exactly 3.
        call setup
        .db 0x93, 0, 0, 2, 13, 13
        penalty 0x37, 0, 3, 3
; 0x38: X 11 and X 19 (P 3 and 11, n 4 each, two tiles): 8 + 8 = 16,
; exactly 4.
        call setup
        .db 0x93, 0, 0, 2, 11, 19
        penalty 0x38, 0, 4, 4
; 0x39: X 0 four times: 4 x 11 = 44, exactly 11.
        call setup
        .db 0x93, 0, 0, 4, 0, 0, 0, 0
        penalty 0x39, 0, 11, 11
; 0x3A: X 13 ten times: 6 + 9 x 6 = 60, exactly 15.
        call setup
        .db 0x93, 0, 0, 10, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13
        penalty 0x3A, 0, 15, 15
; 0x3B: X 13 eleven times: only the first 10 objects on a line are kept
; (§7.1), so again 60.
        call setup
        .db 0x93, 0, 0, 11, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13
        penalty 0x3B, 0, 15, 15
; 0x3C: X 8 ten times: 11 + 9 x 6 = 65.
        call setup
        .db 0x93, 0, 0, 10, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8
        penalty 0x3C, 0, 16, 17
; 0x3D: X 8, 16 .. 80, ten tiles: 10 x 11 = 110.
        call setup
        .db 0x93, 0, 0, 10, 8, 16, 24, 32, 40, 48, 56, 64, 72, 80
        penalty 0x3D, 0, 27, 28
; 0x3E: SCX 3, X 8: P 0 lies (0 + 3) mod 8 = 3 into its tile, n 4: 8 dots,
; exactly 2 against SCX 3 alone.
        call setup
        .db 0x93, 3, 0, 1, 8
        penalty 0x3E, 3, 2, 2
; 0x3F: SCX 5, X 11: P 3, (3 + 5) mod 8 = 0, n 7: 11 dots against SCX 5.
        call setup
        .db 0x93, 5, 0, 1, 11
        penalty 0x3F, 5, 2, 3

        jp report_pass

        .include "console_report.inc"
