; makebin: -yn CON-ACCESS -yc -yt 0x00 -ya 0
; The processor's access to VRAM, OAM and the colour palette data by the
; LCD's mode, on the colour console (console.md §6.5): OAM closed in modes
; 2-3, VRAM in mode 3, BCPD in mode 3; while closed a write is lost and a
; read gives 0xFF; BCPS's auto-increment still steps on a lost write. And
; the colour console has no STAT write quirk (§6.4), while selecting a
; source that holds still raises the STAT line. Probes
; (console_lcd_probe.inc) n M-cycles after the start of line 0x40 are
; placed against the mode thresholds M3 (first n reading mode 3) and M0
; (first reading mode 0) of the same sync. That the closing and opening
; happen at the same dot as the mode bits change is not stated: those
; thresholds get 1 M-cycle of slack either way.
; Results: see console_check.inc (0xC000: case, read, expected low, high).
        .area _HEADER (ABS)

        .org 0x100
        nop
        jp start

        .org 0x150
        .include "console_check.inc"
        .include "console_lcd_probe.inc"
        .include "console_lcd_wait.inc"

M3 = 0xC0E0
M0 = 0xC0E1

; A = the threshold found minus RAM variable `var` plus 1: 0..2 when within
; 1 M-cycle of it.
        .macro near var
        minus var
        inc a
        .endm

; Puts 0x5A back in the three probed bytes while the LCD is in VBlank.
restore:
        at_line 144
        ld a, #0x5A
        ld (0x9FFF), a
        ld (0xFE02), a
        ld a, #0x08
        ldh (0x68), a                   ; BCPS: byte 8, no auto-increment
        ld a, #0x5A
        ldh (0x69), a
        ret

start:
        di
        ld sp, #0xDFFE
        ld a, #0x02
        ldh (0xFF), a                   ; IE: STAT, IME 0
        ld a, #0x91
        ldh (0x40), a
        use_sync sync_line
        call restore                    ; VRAM 0x9FFF (a map byte not shown),
                                        ; object 0's tile (object off screen)
                                        ; and BG palette 1's first byte: 0x5A

; Case 1: the thresholds: mode 3 lasts 172 dots, 43 M-cycles (as in
; console_lcd_mode3.s case 3).
        probe_address 0xFF41
        ld c, #8
        find 0x03, 0x03
        ld (M3), a
        ld c, #50
        find 0x03, 0x00
        ld (M0), a
        minus M3
        expect 1, 43

; Cases 2-7: VRAM (0x9FFF).
        probe_address 0x9FFF
; 2: read in mode 2 (M3 - 2): open, 0x5A.
        read_at M3, -2
        expect 2, 0x5A
; 3: the first read of 0xFF is at mode 3's start.
        find_from M3, -3, 0xFF, 0xFF
        near M3
        expect_range 3, 0, 2
; 4: the first read of 0x5A after it is at mode 0's start.
        find_from M3, 1, 0xFF, 0x5A
        near M0
        expect_range 4, 0, 2
; 5: a write of 0x33 in mode 3 (M3 + 20) is lost: 0x5A in mode 0.
        write_at M3, 20, 0x33
        read_at M0, 4
        expect 5, 0x5A
; 6: a write of 0x33 in mode 0 lands.
        write_at M0, 4, 0x33
        read_at M0, 8
        expect 6, 0x33
; 7: a write of 0x44 in mode 2 lands.
        write_at M3, -2, 0x44
        read_at M0, 8
        expect 7, 0x44

; Cases 8-13: OAM (0xFE02).
        call restore
        probe_address 0xFE02
; 8-9: reads in mode 2, early (n 0) and late (M3 - 2): 0xFF.
        ld c, #0
        call probe_read
        expect 8, 0xFF
        read_at M3, -2
        expect 9, 0xFF
; 10: the first read of 0x5A after mode 3 begins is at mode 0's start.
        find_from M3, 0, 0xFF, 0x5A
        near M0
        expect_range 10, 0, 2
; 11-12: writes of 0x33 in mode 2 and in mode 3 are lost.
        write_at M3, -2, 0x33
        read_at M0, 4
        expect 11, 0x5A
        write_at M3, 20, 0x33
        read_at M0, 4
        expect 12, 0x5A
; 13: a write of 0x33 in mode 0 lands.
        write_at M0, 4, 0x33
        read_at M0, 8
        expect 13, 0x33

; Cases 14-19: BCPD (0xFF69) with BCPS 0x08.
        call restore
        probe_address 0xFF69
; 14: read in mode 3: 0xFF. 15-16: in mode 2 and mode 0: 0x5A.
        read_at M3, 20
        expect 14, 0xFF
        read_at M3, -2
        expect 15, 0x5A
        read_at M0, 4
        expect 16, 0x5A
; 17: a write of 0x33 in mode 3 is lost.
        write_at M3, 20, 0x33
        read_at M0, 4
        expect 17, 0x5A
; 18: the first read of 0xFF is at mode 3's start.
        find_from M3, -3, 0xFF, 0xFF
        near M3
        expect_range 18, 0, 2
; 19: with auto-increment (BCPS 0x88), the lost write still steps the index
; to 9 (BCPS is always open).
        ld a, #0x88
        ldh (0x68), a
        write_at M3, 20, 0x33
        ldh a, (0x68)
        and #0x3F
        expect 19, 9

; Case 20: no STAT write quirk on the colour console: nothing selected, LYC
; never LY, IF cleared in mode 0; writing STAT 0x00 requests nothing.
        ld a, #0xFF
        ldh (0x45), a
        xor a
        ldh (0x41), a
        at_line 0x50
        at_mode 0
        clear_requests
        xor a
        ldh (0x41), a
        lcd_requests
        ld b, a
; Case 21: but selecting the mode-0 source while mode 0 holds raises the
; line (the OR of the selected sources goes from 0 to 1): a request, 0x02.
; Both read within that mode 0, checked after.
        ld a, #0x08
        ldh (0x41), a
        lcd_requests
        ld c, a
        ld a, b
        expect 20, 0x00
        ld a, c
        expect 21, 0x02

        jp report_pass

        .include "console_report.inc"
