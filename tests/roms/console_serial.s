; makebin: -yn CON-SERIAL -yc -yt 0x00 -ya 0
; The serial port with no partner (console.md §4): an internal-clock byte at
; 8192 Hz takes 4096 T = 1024 M-cycles, then SC bit 7 clears, IF bit 3 is set
; and SB holds the 0xFF shifted in; during the transfer neither has happened;
; an external-clock transfer never completes; and on the colour console SC
; bit 1 selects the fast clock, 16 T = 4 M-cycles a bit. A colour cartridge,
; for the fast clock. The transfers send bytes of their own before the report.
; Results: see console_check.inc (0xC000...).
;
; The phase of the first bit is not documented (§4, [gap]): it may come up to
; one bit period early, so a byte takes 7 to 8 bit periods. The ranges below
; allow that, and the wait's own granularity (serial_time in console_measure.inc).
        .area _HEADER (ABS)

        .org 0x100
        nop
        jp start

        .org 0x150
        .include "console_check.inc"
        .include "console_measure.inc"

start:
        di
        ld sp, #0xDFFE
        xor a
        ldh (0xFF), a                   ; IE 0: the requests only show in IF
        ldh (0x40), a                   ; LCD off
        ldh (0x06), a                   ; TMA 0

; Case 1: 8192 Hz, counted with TIMA every 16 M-cycles. The start is written at
; w + 8 and the end comes 896 to 1024 M-cycles later, at w + 904 .. w + 1032;
; the first SC read to see it comes at most 6 later and TIMA is read 6 after
; that: count 910 .. 1044, TIMA 910 / 16 = 56 .. 1044 / 16 = 65.
        ld a, #0x5A
        ldh (0x01), a
        serial_time 0x81, 0x06
        expect_range 1, 56, 65

; Cases 2-4: after the eighth bit IF bit 3 is set, SC bit 7 is clear and SB
; holds the eight 1s shifted in from the open line.
        ldh a, (0x0F)
        and #0x08
        expect 2, 0x08
        ldh a, (0x02)
        and #0x80
        expect 3, 0x00
        ldh a, (0x01)
        expect 4, 0xFF

; Cases 5-6: 500 M-cycles into a transfer (fewer than the 896 it takes at the
; least) SC bit 7 is still set and IF bit 3 still clear.
        xor a
        ldh (0x0F), a
        ld a, #0xA5
        ldh (0x01), a
        ld a, #0x81
        ldh (0x02), a
        wait 500
        ldh a, (0x02)
        and #0x80
        expect 5, 0x80
        ldh a, (0x0F)
        and #0x08
        expect 6, 0x00
1$:     ldh a, (0x02)                   ; the end, before the next case
        rla
        jr c, 1$

; Cases 7-9: an external-clock transfer with no partner never completes: after
; 3000 M-cycles (nearly three internal-clock bytes) SC bit 7 is still set, IF
; bit 3 clear, and SB unchanged, no clock edge having come.
        xor a
        ldh (0x0F), a
        ld a, #0x3C
        ldh (0x01), a
        ld a, #0x80
        ldh (0x02), a
        wait 1000
        wait 1000
        wait 1000
        ldh a, (0x02)
        and #0x80
        expect 7, 0x80
        ldh a, (0x0F)
        and #0x08
        expect 8, 0x00
        ldh a, (0x01)
        expect 9, 0x3C

; Case 10: the fast clock (SC 0x83), counted with TIMA every 4 M-cycles. The
; start at w + 8, the end 28 to 32 later: w + 36 .. w + 40. SC is read at
; w + 32, w + 39, w + 46: the end is seen at w + 39 (end by then) or w + 46,
; TIMA read at count 45 or 52: 45 / 4 = 11 or 52 / 4 = 13.
        ld a, #0xC3
        ldh (0x01), a
        serial_time 0x83, 0x05
        expect_range 10, 11, 13

; Cases 11-12: the fast transfer ends as the slow one does.
        ldh a, (0x0F)
        and #0x08
        expect 11, 0x08
        ldh a, (0x01)
        expect 12, 0xFF

        xor a
        ldh (0x07), a
        jp report_pass

        .include "console_report.inc"
