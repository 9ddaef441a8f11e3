; makebin: -yn TIMINGTRACE -yt 0x00 -ya 0
; A short fixed path for the instruction trace: the post-boot VBlank request
; is served once interrupts are enabled, its handler returns, and the program
; halts with interrupts enabled and nothing enabled in IE, for good.
        .area _HEADER (ABS)

        .org 0x40
        reti

        .org 0x100
        nop
        jp start

        .org 0x150
start:
        ei
        nop
        nop                             ; the VBlank handler runs before this
        halt
