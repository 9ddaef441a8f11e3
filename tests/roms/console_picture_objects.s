; makebin: -yn CON-PICOBJECTS -yt 0x00 -ya 0
; Picture: objects on the monochrome console (console_picture_objects.inc).
CP_COLOUR = 0
        .include "console_picture_objects.inc"
