; makebin: -yn NOBATTERY -yt 0x02 -ya 1
; MBC1 with RAM but no battery: the count starts over at every start.
    .include "boot_counter.inc"
