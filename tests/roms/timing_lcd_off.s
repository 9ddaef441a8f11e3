; makebin: -yn TIMINGLCDOFF -yt 0x00 -ya 0
; Switches the LCD off with its second instruction and loops on one JR, so
; that frames are counted by loop passes alone.
        .area _HEADER (ABS)

        .org 0x100
        xor a
        ldh (0x40), a
1$:     jr 1$
