; makebin: -yn LCDOFFFOREVER -yt 0x00 -ya 0
; A damaged program: it writes LCDC with bit 7 clear over and over. Every such
; write restarts the LCD-off count, so no frame is ever presented and no
; LCD-off frame ever passes.
        .area _HEADER (ABS)

        .org 0x100
        xor a
1$:     ldh (0x40), a
        jr 1$
