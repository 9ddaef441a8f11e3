; makebin: -yn MIDLINE -yt 0x00 -ya 0
; Writes in the middle of pixel transfer, on the monochrome machine.
        .macro COLOUR_WRITES
        .endm
        .include "midline_writes.inc"
