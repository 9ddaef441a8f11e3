; makebin: -yn RTCSHOW -yt 0x0F -ya 0
; MBC3 with a timer and a battery but no RAM: latches the clock as it finds it
; at start and sends its five registers over serial (seconds, minutes, hours,
; day low, day high).
        .area _HEADER (ABS)

        .org 0x100
        nop
        jp start

        .org 0x150
start:
        di
        ld sp, #0xDFF0
        ld a, #0x0A
        ld (0x0000), a                  ; enable the clock, as a real cartridge needs
        xor a
        ld (0x6000), a
        inc a
        ld (0x6000), a                  ; latch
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
        call send_byte
        jp report_done

        .org 0x400
        .include "timing_report.inc"
