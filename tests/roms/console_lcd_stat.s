; makebin: -yn CON-STAT -yt 0x00 -ya 0
; The STAT interrupt line on the monochrome console (console.md §6.4): the
; selected sources ORed into one line, IF bit 1 set only as it rises, so a
; source turning on while another holds the line high gives no request; and
; the monochrome console's STAT write quirk. IE and IME are 0: the cartridge
; reads IF. Each STAT write comes before IF is cleared (the quirk may request).
; Results: see console_check.inc (0xC000: case, read, expected).
        .area _HEADER (ABS)

        .org 0x100
        nop
        jp start

        .org 0x150
        .include "console_check.inc"
        .include "console_lcd_wait.inc"

; Selects `sources` with LYC `lyc`.
        .macro select sources, lyc
        ld a, #lyc
        ldh (0x45), a
        ld a, #sources
        ldh (0x41), a
        .endm

start:
        di
        ld sp, #0xDFFE
        xor a
        ldh (0xFF), a                   ; IE 0
        ld a, #0x91
        ldh (0x40), a                   ; LCD on (it is at the start)

; Case 1: the mode-1 source alone: entering VBlank raises the line: IF gets
; VBlank and STAT together (§6.4, "VBlank"), 0x03. IF cleared in line 143's
; mode 0, read 10 M-cycles after LY reads 144.
        select 0x10, 0xFF
        at_line 143
        at_mode 0
        clear_requests
        at_line 144
        wait 10
        lcd_requests
        expect 1, 0x03

; Case 2: mode 0 and mode 1 both selected: line 143's mode 0 holds the line
; high into mode 1, so VBlank entry gives no STAT request (§6.4's own
; example): 0x01.
        select 0x18, 0xFF
        at_line 143
        at_mode 0
        clear_requests
        at_line 144
        wait 10
        lcd_requests
        expect 2, 0x01

; Case 3: mode 0 with the LYC source, LYC 0x60, not line 0x50: the line falls
; in mode 3 and rises as mode 0 begins: 0x02.
        select 0x48, 0x60
        at_line 0x50
        at_mode 3
        clear_requests
        at_mode 0
        wait 4
        lcd_requests
        expect 3, 0x02

; Case 4: the same with LYC 0x50: LY = LYC holds the line high through the
; line, so mode 0 beginning gives no request: 0x00.
        select 0x48, 0x50
        at_line 0x50
        at_mode 3
        clear_requests
        at_mode 0
        wait 4
        lcd_requests
        expect 4, 0x00

; Case 5: the mode-2 source alone: IF cleared in line 0x50's mode 0, read in
; line 0x51's mode 3: the line rose as line 0x51 began: 0x02.
        select 0x20, 0xFF
        at_line 0x50
        at_mode 0
        clear_requests
        at_line 0x51
        at_mode 3
        lcd_requests
        expect 5, 0x02

; Case 6: mode 2 and mode 0: line 0x50's mode 0 holds the line high into
; line 0x51's mode 2: no request there: 0x00.
        select 0x28, 0xFF
        at_line 0x50
        at_mode 0
        clear_requests
        at_line 0x51
        at_mode 3
        lcd_requests
        expect 6, 0x00

; Case 7: and with mode 2 and mode 0 the line falls in mode 3, so mode 0
; beginning requests: 0x02.
        at_mode 0
        lcd_requests
        expect 7, 0x02

; Cases 8-9: the write quirk of the monochrome console (§6.4): a STAT write,
; even of 0x00, acts as 0xFF for one M-cycle. Nothing selected, LYC 0xFF
; (never LY). 8: written in mode 0, the mode-0 source: a request, 0x02.
; 9: written in mode 3 of line 0x52 (case 8's check runs into line 0x51),
; where no source holds: 0x00.
        select 0x00, 0xFF
        at_line 0x50
        at_mode 0
        clear_requests
        xor a
        ldh (0x41), a
        lcd_requests
        expect 8, 0x02
        at_line 0x52
        at_mode 3
        clear_requests
        xor a
        ldh (0x41), a
        lcd_requests
        expect 9, 0x00

        jp report_pass

        .include "console_report.inc"
