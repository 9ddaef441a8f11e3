; makebin: -yn CON-PICWINDOW -yt 0x00 -ya 0
; Picture: the window on the monochrome console (console_picture_window.inc).
CP_COLOUR = 0
        .include "console_picture_window.inc"
