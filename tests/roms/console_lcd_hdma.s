; makebin: -yn CON-HDMA -yc -yt 0x00 -ya 0
; VRAM transfers on the colour console (console.md §5.2): a general transfer
; stops the processor 8 M-cycles per 16 bytes at normal speed and 16 at
; double speed (the transfer keeps its own rate, 32 dots a block); an
; HBlank transfer moves 16 bytes in each HBlank of lines 0-143, none in
; VBlank, going on at line 0, stopping the processor for each block, and
; pausing while it is halted; HDMA5 counts the blocks left; writing bit 7 =
; 0 stops an HBlank transfer. The exact dot at which a block starts within
; mode 0 is a [gap]: the cartridge only looks before and after whole
; HBlanks. At double speed the LCD keeps its rate: a line is 228 M-cycles.
; Results: see console_check.inc (0xC000: case, read, expected low, high).
        .area _HEADER (ABS)

        .org 0x100
        nop
        jp start

        .org 0x150
        .include "console_check.inc"
        .include "console_lcd_wait.inc"

SUM = 0xC0E0
STOPPED = 0xC0E1                        ; HDMA5 after the stop, checked last (case 6)

; Source 0xD000 (byte i = i + 1), destination 0x8800 (zeroed first, 0x100
; bytes each). Switches the LCD off (in VBlank) to reach VRAM, and leaves it
; off; HDMA1-4 set.
prepare:
        at_line 144
        xor a
        ldh (0x40), a
        ld hl, #0xD000
1$:     ld a, l
        inc a
        ld (hl+), a
        ld a, h
        cp #0xD1
        jr nz, 1$
        ld hl, #0x8800
2$:     xor a
        ld (hl+), a
        ld a, h
        cp #0x89
        jr nz, 2$
addresses:
        ld a, #0xD0
        ldh (0x51), a
        xor a
        ldh (0x52), a
        ld a, #0x08
        ldh (0x53), a
        xor a
        ldh (0x54), a
        ret

; A general transfer of `blocks` blocks timed from a DIV write w: TIMA (every
; 4 M-cycles) 0 at w + 3, HDMA5 written at w + 8, the processor stopped S
; M-cycles, TIMA read at w + 11 + S + pad, which reads (11 + S + pad) / 4
; rounded down; added to SUM.
        .macro general_once blocks, pad
        call addresses
        ldh (0x04), a                   ; w (A is 0)
        ldh (0x05), a                   ; w + 3
        ld a, #blocks-1                 ; w + 4, w + 5
        ldh (0x55), a                   ; w + 8
        .rept pad
        nop
        .endm
        ldh a, (0x05)
        ld hl, #SUM
        add a, (hl)
        ld (hl), a
        .endm

; A = 11 + S for a general transfer of `blocks` blocks: the four readings
; with pads 0..3 add up to it (the sum over p = 0..3 of floor((x + p) / 4)
; is x for a whole x), so S is had to the M-cycle.
        .macro general_time blocks
        xor a
        ld (SUM), a
        general_once blocks, 0
        general_once blocks, 1
        general_once blocks, 2
        general_once blocks, 3
        ld a, (SUM)
        .endm

; TIMA (every 4 M-cycles) over a busy wait of `cycles` M-cycles begun in
; mode 3 of line 0x40, after the HDMA5 write `hdma5` (or, with `hdma5` 0, a
; write of HRAM instead, the same M-cycles): A = TIMA.
        .macro hblank_time hdma5, cycles
        at_line 0x40
        at_mode 3
        ld a, #hdma5
        .iflt hdma5 - 1
        ldh (0x80), a
        .else
        ldh (0x55), a
        .endif
        xor a
        ldh (0x04), a
        ldh (0x05), a
        wait cycles
        ldh a, (0x05)
        .endm

; The same measurements at either speed, `m` M-cycles a block (8 at normal
; speed, 16 at double), cases from `base`. `span` is a wait from line 0x40's
; mode 3 that takes in the HBlanks of lines 0x40 and 0x41 and not 0x42's,
; whatever dot of mode 0 a block starts at: at normal speed a line is 114
; M-cycles, mode 0 at 63..113 of it; the counter is cleared 29..37 M-cycles
; into line 0x40 (mode 3 at 20, caught within a poll round of 8), so a wait
; of 220 reads TIMA at 255..263 (+16 for the blocks), after 0x41's HBlank
; ends (228) and before 0x42's begins (291); at double speed a line is 228
; M-cycles, mode 0 at 126..227, the clear 49..57 in, a wait of 440 reads at
; 495..503 (+32), after 456 and before 582.
        .macro speed_cases base, m, span
; base+0: one block: S = m, with up to 2 M-cycles of setup: neither source
; gives one, so the cartridge allows that much.
        at_line 144
        general_time 1
        sub #11
        expect_range base, m, m+2
        ld c, a
; base+1: two blocks take exactly m more; base+2: eight blocks 7 m more.
        general_time 2
        sub #11
        sub c
        expect base+1, m
        general_time 8
        sub #11
        sub c
        expect base+2, 7*m
; base+3: HDMA5 reads 0xFF once a general transfer is done.
        ldh a, (0x55)
        expect base+3, 0xFF
; base+4: an HBlank transfer of 2 blocks stops the processor 2 m M-cycles
; over two lines: TIMA 2 m / 4 more than over the same wait without one.
        at_line 144
        call addresses
        hblank_time 0, span
        ld c, a
        hblank_time 0x81, span
        sub c
        expect base+4, m/2
; base+5: and it is over: HDMA5 0xFF.
        ldh a, (0x55)
        expect base+5, 0xFF
        .endm

start:
        di
        ld sp, #0xDFFE
        xor a
        ldh (0xFF), a                   ; IE 0
        ldh (0x41), a
        ld a, #0x05
        ldh (0x07), a                   ; TIMA every 4 M-cycles
        ld a, #0x91
        ldh (0x40), a

; Cases 1-3: the bytes of a general transfer of 2 blocks (the LCD off):
; 0x8800 gets source byte 0 (0x01), 0x881F byte 31 (0x20), 0x8820 stays 0.
        call prepare
        ld a, #0x01
        ldh (0x55), a
        ld a, (0x8800)
        expect 1, 0x01
        ld a, (0x881F)
        expect 2, 0x20
        ld a, (0x8820)
        expect 3, 0x00
        ld a, #0x91
        ldh (0x40), a

; Cases 4-6: an HBlank transfer of 2 blocks started in line 0x40's mode 3:
; HDMA5 reads 0x01 (active, 2 blocks left, 4); after that line's HBlank,
; early in line 0x41, 0x00 (5); writing 0x00 then stops it: 0x80, bit 7 set
; and one block left (6, checked at the end so that the other cases run
; whatever it gives).
        call prepare
        ld a, #0x91
        ldh (0x40), a
        at_line 0x40
        at_mode 3
        ld a, #0x81
        ldh (0x55), a
        ldh a, (0x55)
        ld c, a
        at_line 0x41
        ldh a, (0x55)
        ld b, a
        xor a
        ldh (0x55), a
        ldh a, (0x55)
        ld d, a
        ld a, c
        expect 4, 0x01
        ld a, b
        expect 5, 0x00
        ld a, d
        ld (STOPPED), a
; Cases 7-8: 16 bytes came in that one HBlank: 0x880F has byte 15 (0x10),
; 0x8810 is still 0 (read in VBlank).
        at_line 144
        ld a, (0x880F)
        expect 7, 0x10
        ld a, (0x8810)
        expect 8, 0x00

; Cases 9-10: none in VBlank: one block started in line 145 has not moved
; by line 152 (HDMA5 0x00), and has by line 1 (0xFF: done in line 0's
; HBlank).
        call addresses
        at_line 145
        ld a, #0x80
        ldh (0x55), a
        at_line 152
        ldh a, (0x55)
        expect 9, 0x00
        at_line 1
        ldh a, (0x55)
        expect 10, 0xFF

; Case 11: paused while halted: one block started in line 0x40's mode 3,
; then HALT (IE VBlank, IME 0) until line 144: lines 0x40-0x8F's HBlanks
; pass, HDMA5 still 0x00. Case 12: it goes on at line 0: 0xFF by line 1.
        at_line 144
        call addresses
        at_line 0x40
        at_mode 3
        ld a, #0x80
        ldh (0x55), a
        ld a, #0x01
        ldh (0xFF), a
        xor a
        ldh (0x0F), a
        halt
        nop
        xor a
        ldh (0xFF), a
        ldh a, (0x55)
        expect 11, 0x00
        at_line 1
        ldh a, (0x55)
        expect 12, 0xFF

; Cases 0x10-0x15: the stops at normal speed, 8 M-cycles a block.
        speed_cases 0x10, 8, 220

; The switch to double speed (§1.8): IE 0, P1 0x30, KEY1 1, STOP (2 bytes).
        xor a
        ldh (0xFF), a
        ld a, #0x30
        ldh (0x00), a
        ld a, #0x01
        ldh (0x4D), a
        .db 0x10, 0x00
        ldh a, (0x4D)
        and #0x80
        expect 0x1F, 0x80

; Cases 0x20-0x25: at double speed, 16 M-cycles a block.
        speed_cases 0x20, 16, 440

; Case 0x26: at double speed the LCD keeps its rate (§0): a line is still
; 456 dots, 228 M-cycles of the processor. Two mode-2 STAT rises, each
; ending a HALT (IE STAT, IME 0), the counter cleared 2 M-cycles after the
; first, TIMA (every 4) read 2 after the second: 228 / 4 = 57.
        ld a, #0x20
        ldh (0x41), a
        ld a, #0x02
        ldh (0xFF), a
        at_line 0x30
        at_mode 0
        clear_requests
        halt
        ldh (0x04), a                   ; A is 0
        ldh (0x05), a
        ldh (0x0F), a
        halt
        ldh a, (0x05)
        expect 0x26, 57
        xor a
        ldh (0xFF), a
        ldh (0x41), a

        ld a, (STOPPED)
        expect 6, 0x80

        jp report_pass

        .include "console_report.inc"
