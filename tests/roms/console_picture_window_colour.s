; makebin: -yn CON-PICWINDOWC -yc -yt 0x00 -ya 0
; Picture: the window on the colour console (console_picture_window.inc), with
; the colour scene of console_picture_colour.inc.
CP_COLOUR = 1
        .include "console_picture_window.inc"
