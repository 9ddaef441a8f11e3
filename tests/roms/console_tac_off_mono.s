; makebin: -yn CON-TACOFF -yt 0x00 -ya 0
; The TAC-disable glitch on the monochrome console: switching the timer off
; while the watched bit is 1 steps TIMA once more (console.md §3.2 case 3).
TAC_OFF_STEP = 1
        .include "console_tac_off.inc"
