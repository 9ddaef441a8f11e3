; makebin: -yn CON-BOOTCOL -yc -yt 0x00 -ya 0
; The colour console's start-up state in its colour mode (console_boot_regs.inc).
COLOUR = 1
        .include "console_boot_regs.inc"
