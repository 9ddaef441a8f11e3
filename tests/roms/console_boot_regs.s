; makebin: -yn CON-BOOTREGS -yt 0x00 -ya 0
; The monochrome console's start-up state (console_boot_regs.inc).
COLOUR = 0
        .include "console_boot_regs.inc"
