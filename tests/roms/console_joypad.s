; makebin: -yn CON-JOYPAD -yt 0x00 -ya 0
; The joypad register (console.md §9), read live. The test that runs it holds
; Right (d-pad, line P10) and B (buttons, line P11) from before the start.
; P1 shows the selected groups' lines, 0 for a held key; with both groups
; selected a line is 0 if either of its keys is held; with none the low nibble
; reads 0xF; bits 7-6 read 1. Bits 5-4 are masked out of every read: the
; documents disagree on whether they read back (§11). Selecting the d-pad
; while Right is held makes P10 fall, which requests the joypad interrupt.
; The cartridge ends with only the d-pad selected and IF clear, so that the
; test can go on pressing keys (tests/core/console_device_roms_test.cpp).
; Results: see console_check.inc (0xC000...).
        .area _HEADER (ABS)

        .org 0x100
        nop
        jp start

        .org 0x150
        .include "console_check.inc"

; P1 read after selecting `select`, bits 5-4 masked. The lines are read four
; times and the last read kept, as programs do to let them settle (the delay
; is not documented).
        .macro p1_with select, case, value
        ld a, #select
        ldh (0x00), a
        ldh a, (0x00)
        ldh a, (0x00)
        ldh a, (0x00)
        ldh a, (0x00)
        and #0xCF
        expect case, value
        .endm

start:
        di
        ld sp, #0xDFFE
        xor a
        ldh (0xFF), a                   ; IE 0
        ldh (0x40), a                   ; LCD off

; Cases 1-4: none selected: 0xC0 | 0x0F. D-pad (bit 4 clear): Right on bit 0:
; 0xCE. Buttons (bit 5 clear): B on bit 1: 0xCD. Both: 0xCC.
        p1_with 0x30, 1, 0xCF
        p1_with 0x20, 2, 0xCE
        p1_with 0x10, 3, 0xCD
        p1_with 0x00, 4, 0xCC

; Case 5: from none selected, selecting the d-pad takes P10 from 1 to 0 (Right
; held): IF bit 4.
        ld a, #0x30
        ldh (0x00), a
        xor a
        ldh (0x0F), a
        ld a, #0x20
        ldh (0x00), a
        ldh a, (0x00)
        ldh a, (0x00)
        ldh a, (0x0F)
        and #0x10
        expect 5, 0x10

        xor a
        ldh (0x0F), a                   ; the d-pad stays selected
        jp report_pass

        .include "console_report.inc"
