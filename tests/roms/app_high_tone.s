; makebin: -yn APPHIGH -yt 0x00 -ya 0
; A monochrome cartridge for the desktop program's sound tests: one steady
; square wave high in the band, forever. Channel 2 at duty 50 %, volume 15
; without envelope or length, period value 2000: 131072 / (2048 - 2000) =
; 2730.67 Hz, so its odd harmonics reach past half of 44100 Hz and 22050 Hz.
; NR51 routes channel 2 to the left output only, so the right side stays
; silent in stereo; NR50 sets both sides to full volume. The LCD stays on as
; the start-up code leaves it, so frames are presented.
        .area _HEADER (ABS)
        .org 0x100
        nop
        jp start

        .org 0x150
start:
        ld a, #0x80             ; NR52: sound on
        ldh (0x26), a
        ld a, #0x77             ; NR50: both sides at volume 7
        ldh (0x24), a
        ld a, #0x20             ; NR51: channel 2 to the left only
        ldh (0x25), a
        ld a, #0x80             ; NR21: duty 50 %
        ldh (0x16), a
        ld a, #0xF0             ; NR22: volume 15, no envelope, DAC on
        ldh (0x17), a
        ld a, #0xD0             ; NR23: period value low byte (2000 = 0x7D0)
        ldh (0x18), a
        ld a, #0x87             ; NR24: trigger, no length, high bits 7
        ldh (0x19), a
forever:
        jr forever
