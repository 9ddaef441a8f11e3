; makebin: -yn APPCLOCK -yt 0x0F -ya 0
; An MBC3 cartridge with a clock and a battery, for the desktop program's
; pace: sets the clock to day 0, 00:00:00 and then turns the picture over (all
; four background shades reversed) each time the clock's seconds change, so
; that a watcher of the window sees the cartridge's seconds go by. The LCD
; stays on as the start-up code leaves it, so frames are presented.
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
; Day high, day low, hours, minutes, then the seconds, whose write starts a
; new second.
        ld b, #0x0C
1$:     ld a, b
        ld (0x4000), a
        xor a
        ld (0xA000), a
        dec b
        ld a, b
        cp #0x07
        jr nz, 1$
        ld a, #0x08
        ld (0x4000), a                  ; the seconds register from now on
        ld c, #0                        ; the seconds last seen
watch:
        xor a
        ld (0x6000), a
        inc a
        ld (0x6000), a                  ; latch
        ld a, (0xA000)
        cp c
        jr z, watch
        ld c, a
        ldh a, (0x47)                   ; BGP: every shade to its opposite
        cpl
        ldh (0x47), a
        jr watch
