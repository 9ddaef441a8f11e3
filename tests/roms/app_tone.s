; makebin: -yn APPTONE -yt 0x00 -ya 0
; A monochrome cartridge for the desktop program's sound tests: a square of
; 131072 / (2048 - 1750) = 439.84 Hz on the left only.
        PERIOD = 1750
        .include "left_tone.inc"
