; makebin: -yn BATKEYS -yt 0x03 -ya 1
; MBC1 with RAM and battery: counts the presses of A in cartridge RAM
; (0xA000), from 0 at each start. A test presses A at a moment of its choosing
; and finds the count in the battery save, however soon the program ends.

    .area _HEADER (ABS)

    .org 0x100
    nop
    jp start

    .org 0x150
start:
    ld a, #0x0A             ; enable cartridge RAM
    ld (0x0000), a
    xor a
    ld (0xA000), a
    ld b, a                 ; A held at the last look: 1
watch:
    ld a, #0x10             ; P1: select the buttons
    ldh (0x00), a
    ldh a, (0x00)
    ldh a, (0x00)           ; read twice: the lines settle
    cpl
    and #0x01               ; 1 while A is held
    cp b
    jr z, watch
    ld b, a
    or a
    jr z, watch             ; let go: nothing to count
    ld a, (0xA000)
    inc a
    ld (0xA000), a
    jr watch
