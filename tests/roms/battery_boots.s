; makebin: -yn BOOTS -yt 0x03 -ya 1
; MBC1 with RAM and battery: the count survives from one start to the next.
    .include "boot_counter.inc"
