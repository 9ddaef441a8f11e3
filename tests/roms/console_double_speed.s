; makebin: -yn CON-SPEED -yc -yt 0x00 -ya 0
; Double speed on the colour console (console.md §0, §1.8): KEY1 before and
; after the documented switch (IE 0, P1 0x30, KEY1 1, STOP), and the divider,
; timer and serial port running at the processor's clock: the same
; measurements, counted in M-cycles of the processor, give the same values at
; both speeds. The LCD is off: it keeps its own rate and is not compared.
; The serial measurements send bytes of their own before the report.
; Results: see console_check.inc (0xC000...).
        .area _HEADER (ABS)

        .org 0x100
        nop
        jp start

        .org 0x150
        .include "console_check.inc"
        .include "console_measure.inc"

; The measurements, with case numbers from `base`. At double speed an M-cycle
; is half as long, and the counter, the timer and the serial clock are twice
; as fast (§0), so each value is the one of normal speed.
        .macro rates base
        div_at 63, base+0, 0x00         ; DIV steps at count 64 (63 / 64, 64 / 64)
        div_at 64, base+1, 0x01
        tima_at 0x05, 199, base+2, 49   ; TIMA every 4 (199 / 4, 200 / 4)
        tima_at 0x05, 200, base+3, 50
        tima_at 0x04, 767, base+4, 2    ; TIMA every 256 (767 / 256, 768 / 256)
        tima_at 0x04, 768, base+5, 3
        ; A byte at 8192 Hz (16384 Hz at double speed): 1024 M-cycles, TIMA
        ; every 16: 56 .. 65 as in console_serial.s case 1.
        ld a, #0x5A
        ldh (0x01), a
        serial_time 0x81, 0x06
        expect_range base+6, 56, 65
        ; A byte on the fast clock: 32 M-cycles, TIMA every 4: 11 .. 13 as in
        ; console_serial.s case 10.
        ld a, #0xC3
        ldh (0x01), a
        serial_time 0x83, 0x05
        expect_range base+7, 11, 13
        .endm

start:
        di
        ld sp, #0xDFFE
        xor a
        ldh (0xFF), a                   ; IE 0
        ldh (0x40), a                   ; LCD off
        ldh (0x0F), a
        ldh (0x06), a                   ; TMA 0

; Cases 1-2: KEY1 bit 7 (speed) 0 at power-up; bit 0 reads back the armed switch.
        ldh a, (0x4D)
        and #0x81
        expect 1, 0x00
        ld a, #0x01
        ldh (0x4D), a
        ldh a, (0x4D)
        and #0x81
        expect 2, 0x01

; Cases 0x10-0x17: at normal speed.
        rates 0x10

; The switch, as documented: IE 0, P1 0x30 (no key can end it), KEY1 1, STOP.
; STOP is two bytes here (§1.8: no key, switch armed, nothing pending).
        xor a
        ldh (0xFF), a
        ld a, #0x30
        ldh (0x00), a
        ld a, #0x01
        ldh (0x4D), a
        .db 0x10, 0x00                  ; STOP

; Case 3: bit 7 set (double speed), bit 0 cleared by the switch.
        ldh a, (0x4D)
        and #0x81
        expect 3, 0x80

; Cases 0x20-0x27: at double speed, the same values.
        rates 0x20

        xor a
        ldh (0x07), a
        jp report_pass

        .include "console_report.inc"
