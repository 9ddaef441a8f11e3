; makebin: -yn CON-TACOFFC -yc -yt 0x00 -ya 0
; The TAC-disable glitch is absent on the colour console (a colour cartridge,
; so the console runs in its colour mode): switching the timer off while the
; watched bit is 1 steps nothing (console.md §3.2 case 3).
TAC_OFF_STEP = 0
        .include "console_tac_off.inc"
