; makebin: -yn CON-LCDON -yt 0x00 -ya 0
; The LCD switched off and on (LCDC bit 7) on the monochrome console
; (console.md §6.6). Off: LY reads 0, STAT mode 0, no LCD interrupt. On: the line-0 timing
; and the registers around it are a [gap]; the accepted behaviour console.md
; gives is that line 0's first ~80 dots report mode 0, not 2 (no OAM scan,
; OAM open), then mode 3 starts on roughly the normal schedule, and the LYC
; comparison works at once. Probes (console_lcd_probe.inc) n M-cycles into
; the sled read k = n + 4 M-cycles after the M-cycle t of the LCDC write
; that switches it on: the JP (HL) is t + 1, the read t + n + 4.
; Results: see console_check.inc (0xC000: case, read, expected low, high).
        .area _HEADER (ABS)

        .org 0x100
        nop
        jp start

        .org 0x150
        .include "console_check.inc"
        .include "console_lcd_probe.inc"
        .include "console_lcd_wait.inc"

M3 = 0xC0E0                             ; the mode-3 threshold of line 0

; In VBlank the LCD off, then on with LCDC 0x91 in M-cycle t.
sync_lcd_on:
        at_line 144
        xor a
        ldh (0x40), a
        ld a, #0x91
        ldh (0x40), a                   ; writes in its 3rd M-cycle: t
        jp (hl)                         ; t + 1

start:
        di
        ld sp, #0xDFFE
        xor a
        ldh (0xFF), a                   ; IE 0
        ldh (0x41), a                   ; no STAT source
        ld a, #0xFF
        ldh (0x45), a                   ; LYC never LY
        ld a, #0x91
        ldh (0x40), a
        use_sync sync_lcd_on

; Cases 1-2: off (in VBlank, where LY was 144), LY reads 0 and STAT mode 0,
; 200 M-cycles on.
        at_line 144
        xor a
        ldh (0x40), a
        ld hl, #0xFE02
        ld (hl), #0x5A                  ; OAM open while off: object 0's tile
        wait 200
        ldh a, (0x44)
        expect 1, 0
        ldh a, (0x41)
        and #0x03
        expect 2, 0

; Case 11: and nothing is requested while off: LYC 0 (what LY reads) and
; the mode-0 source (what STAT reads) selected, IF cleared after the STAT
; write, 200 M-cycles on: IF's LCD bits 0.
        xor a
        ldh (0x45), a
        ld a, #0x48
        ldh (0x41), a
        clear_requests
        wait 200
        lcd_requests
        expect 11, 0x00
        xor a
        ldh (0x41), a
        dec a
        ldh (0x45), a                   ; LYC 0xFF again
        ld a, #0x91
        ldh (0x40), a                   ; on again, for the probes' wait on LY

; Cases 3-4: 4 M-cycles (16 dots) after switching on: mode 0, not the mode
; 2 of other lines (3), LY 0 (4).
        probe_address 0xFF41
        ld c, #0
        call probe_read
        and #0x03
        expect 3, 0
        probe_address 0xFF44
        ld c, #0
        call probe_read
        expect 4, 0

; Case 5: 12 M-cycles (48 dots) in, where other lines are in mode 2, OAM
; reads what it holds (0x5A), not 0xFF: no OAM scan on this line.
        probe_address 0xFE02
        ld c, #8
        call probe_read
        expect 5, 0x5A

; Case 6: mode 3 begins 80 dots in, as on other lines: k = 20, n = 16. The
; [gap] says "roughly": 2 M-cycles of slack either way.
        probe_address 0xFF41
        ld c, #8
        find 0x03, 0x03
        ld (M3), a
        expect_range 6, 14, 18

; Case 7: mode 3 then lasts its 172 dots, 43 M-cycles (SCX 0, no window, no
; objects), 1 M-cycle of slack for "roughly".
        find_from M3, 1, 0x03, 0x00
        minus M3
        expect_range 7, 42, 44

; Case 8: line 1 begins 456 dots, 114 M-cycles, after the write: LY reads 1
; from k = 114, n = 110, 2 M-cycles of slack.
        probe_address 0xFF44
        ld c, #100
        find 0xFF, 0x01
        expect_range 8, 108, 112

; Cases 9-10: LYC is compared at once: LYC 0 with its source selected and IF
; cleared while off; the LDH that switches on is followed by reads of IF
; (9: the STAT request, 0x02) and STAT (10: the match flag).
        at_line 144
        xor a
        ldh (0x40), a
        ldh (0x45), a
        ld a, #0x40
        ldh (0x41), a
        clear_requests
        ld a, #0x91
        ldh (0x40), a
        ldh a, (0x0F)
        ld c, a
        ldh a, (0x41)
        and #0x04
        ld b, a
        ld a, c
        and #0x03
        expect 9, 0x02
        ld a, b
        expect 10, 0x04

        jp report_pass

        .include "console_report.inc"
