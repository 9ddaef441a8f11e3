; makebin: -yn APPHIGH -yt 0x00 -ya 0
; A monochrome cartridge for the desktop program's sound tests: a square high
; in the band, 131072 / (2048 - 2000) = 2730.67 Hz on the left only, so its
; odd harmonics reach past half of 44100 Hz and 22050 Hz.
        PERIOD = 2000
        .include "left_tone.inc"
