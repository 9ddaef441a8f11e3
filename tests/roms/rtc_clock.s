; makebin: -yn RTCCLOCK -yt 0x10 -ya 1
; The clock of an MBC3 cartridge with a timer: sets it, lets emulated time
; pass in cycle-counted waits, latches it and sends the five registers over
; serial, one line per check: seconds, minutes, hours, day low, day high.
        .area _HEADER (ABS)

        .org 0x100
        nop
        jp start

        .org 0x150
start:
        di
        ld sp, #0xDFF0
        ld a, #0x0A
        ld (0x0000), a                  ; enable RAM and clock, as a real cartridge needs
        xor a
        ld (0x4000), a                  ; RAM bank 0
        ld a, #0x5A
        ld (0xA000), a                  ; a RAM byte the clock must leave alone

; Setting the clock; writing the seconds restarts the second: seconds 9, then
; after 0.6 s seconds 10, and 0.6 s later it still shows 10.
        ld hl, #clock_start
        call set_clock
        ld b, #6
        call wait_tenths
        ld a, #0x08
        ld (0x4000), a
        ld a, #10
        ld (0xA000), a
        ld b, #6
        call wait_tenths
        call latch
        call print_clock
; 0.6 s later the second has passed, but the latch holds the old values, also
; after a lone 0x01 write; a 0x00, 0x01 latch shows the new second.
        ld b, #6
        call wait_tenths
        ld a, #0x01
        ld (0x6000), a
        call print_clock
        call latch
        call print_clock

; Seconds, minutes and hours carry into the day counter, and day 255 into day bit 8.
        ld hl, #clock_carry
        call set_clock
        ld b, #11
        call wait_tenths
        call latch
        call print_clock

; Day 511 wraps to 0 and sets the carry, which stays until written 0.
        ld hl, #clock_wrap
        call set_clock
        ld b, #11
        call wait_tenths
        call latch
        call print_clock
        ld a, #0x0C
        ld (0x4000), a
        xor a
        ld (0xA000), a
        call latch
        call print_clock

; Halted, the clock stands; released, it counts on.
        ld hl, #clock_halt
        call set_clock
        ld b, #11
        call wait_tenths
        call latch
        call print_clock
        ld a, #0x0C
        ld (0x4000), a
        xor a
        ld (0xA000), a
        ld b, #11
        call wait_tenths
        call latch
        call print_clock

; The RAM byte behind the clock registers is unchanged.
        xor a
        ld (0x4000), a
        ld hl, #0xA000
        ld c, #1
        call print_bytes
        jp report_done

; Writes the clock from HL: day high, day low, hours, minutes, seconds (the
; seconds last, so that the new second starts with them).
set_clock:
        ld b, #0x0C
1$:     ld a, b
        ld (0x4000), a
        ld a, (hl+)
        ld (0xA000), a
        dec b
        ld a, b
        cp #0x07
        jr nz, 1$
        ret

latch:
        xor a
        ld (0x6000), a
        inc a
        ld (0x6000), a
        ret

; Sends registers 0x08-0x0C as they read, each as hex and a space, then a newline.
print_clock:
        ld b, #0x08
1$:     ld a, b
        ld (0x4000), a
        ld a, (0xA000)
        call print_hex
        ld a, #0x20
        call send_byte
        inc b
        ld a, b
        cp #0x0D
        jr nz, 1$
        ld a, #0x0A
        jp send_byte

; Waits B tenths of a second: 14980 rounds of 28 cycles each (a few cycles more).
wait_tenths:
1$:     ld de, #14980
2$:     dec de
        ld a, d
        or e
        jr nz, 2$
        dec b
        jr nz, 1$
        ret

clock_start:
        .db 0x00, 0x03, 0x05, 0x14, 0x09    ; day 3, 05:20:09
clock_carry:
        .db 0x00, 0xFF, 0x17, 0x3B, 0x3B    ; day 255, 23:59:59
clock_wrap:
        .db 0x01, 0xFF, 0x17, 0x3B, 0x3B    ; day 511, 23:59:59
clock_halt:
        .db 0x40, 0x00, 0x00, 0x00, 0x1E    ; halted, day 0, 00:00:30

        .org 0x1000
        .include "timing_report.inc"
