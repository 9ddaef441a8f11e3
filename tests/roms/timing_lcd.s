; makebin: -yn TIMINGLCD -yt 0x00 -ya 0
; LY, the STAT mode and coincidence bits, the STAT and VBlank interrupts and
; the LCD-off behaviour, as a program sees them. Results go to a log at 0xC000
; (HL), sent over serial at the end, one test per line.
        .area _HEADER (ABS)

        .org 0x40                       ; VBlank: DIV, LY and STAT as it begins
        ldh a, (0x04)
        ld (0xC0F0), a
        jp vblank_tail
        .org 0x48                       ; LCD status: count in DE
        inc de
        reti

; Test 1: STAT before and after the first loop pass's sequencer step.
        .org 0x100
        ldh a, (0x41)
        ld b, a
        ldh a, (0x41)
        jp start

        .org 0x150
start:
        ld c, a
        di
        ld sp, #0xDFF0
        ld hl, #0xC000
        xor a
        ldh (0xFF), a
        ld a, b
        ld (hl+), a
        ld a, c
        ld (hl+), a

; Test 2: the modes of line 32: 2, 3, 0, then mode 2 of line 33.
        ld b, #0x20
        call wait_line
        ldh a, (0x41)
        ld (hl+), a
        ld b, #3
        call wait_mode
        ldh a, (0x44)
        ld (hl+), a
        ld b, #0
        call wait_mode
        ldh a, (0x44)
        ld (hl+), a
        ld b, #2
        call wait_mode
        ldh a, (0x44)
        ld (hl+), a

; Test 3: with LYC 150 the coincidence bit is set for line 150 only.
        ld a, #150
        ldh (0x45), a
        ld b, #149
        call log_coincidence_at
        ld b, #150
        call log_coincidence_at
        ld b, #151
        call log_coincidence_at

; Test 4: LYC written in the middle of a line is compared when the next begins.
        ld b, #10
        call wait_line
        ld a, #10
        ldh (0x45), a
        ldh a, (0x41)
        and #0x04
        ld (hl+), a
        ld b, #11
        call log_coincidence_at
        ld a, #12
        ldh (0x45), a
        ld b, #12
        call log_coincidence_at

; Test 5: STAT interrupts in one frame, by source (STAT bits 3-6) and LYC.
        xor a
        ldh (0x45), a
        ld b, #0x08                     ; HBlank
        call count_stat_frame
        ld b, #0x20                     ; OAM search, and every vertical-blank line
        call count_stat_frame
        ld b, #0x10                     ; vertical blank
        call count_stat_frame
        ld a, #150
        ldh (0x45), a
        ld b, #0x40                     ; LY = LYC 150
        call count_stat_frame
        ld b, #0x30                     ; modes 2 and 1 together
        call count_stat_frame
        ld b, #0x28                     ; modes 0 and 2
        call count_stat_frame
        ld a, #10
        ldh (0x45), a
        ld b, #0x60                     ; LY = LYC 10 and mode 2
        call count_stat_frame

; Test 6: the VBlank interrupt comes during line 144, in mode 1.
        xor a
        ldh (0x45), a
        ldh (0x41), a
        ld a, #0x01
        ldh (0xFF), a
        xor a
        ldh (0x0F), a
        ei
        nop
        halt
        di
        ld a, (0xC0F1)
        ld (hl+), a
        ld a, (0xC0F2)
        ld (hl+), a

; Test 7: with the LCD off a VBlank request comes every 70224 loop passes.
; Pass 0 is the LCDC write; the passes are counted to derive DIV.
        ld a, #0x11
        ldh (0x40), a                   ; pass 0
        xor a                           ; 1
        ldh (0x41), a                   ; 2
        ldh (0x04), a                   ; 3: DIV 0
        ldh (0x0F), a                   ; 4
        ei                              ; 5
        nop                             ; 6
        halt                            ; 7 and on
        di
        ld a, (0xC0F0)
        ld (hl+), a
        ld a, (0xC0F1)
        ld (hl+), a
        ld a, (0xC0F2)
        ld (hl+), a
        xor a
        ldh (0xFF), a

; Test 8: switching the LCD on starts at mode 3 of line 0, without a mode-2
; step: the coincidence bit is not compared until line 1 begins.
        ld a, #5
        ldh (0x45), a
        ld a, #0x04
        ldh (0x41), a
        ld a, #0x91
        ldh (0x40), a
        ldh a, (0x41)
        ld (hl+), a
        ldh a, (0x44)
        ld (hl+), a
        ld b, #1
        call wait_line
        ldh a, (0x41)
        ld (hl+), a

; Report.
        ld hl, #0xC000
        ld c, #2
        call print_bytes
        ld c, #4
        call print_bytes
        ld c, #3
        call print_bytes
        ld c, #3
        call print_bytes
        ld c, #14
        call print_bytes
        ld c, #2
        call print_bytes
        ld c, #3
        call print_bytes
        ld c, #3
        call print_bytes
        jp report_done

vblank_tail:
        ldh a, (0x44)
        ld (0xC0F1), a
        ldh a, (0x41)
        ld (0xC0F2), a
        reti

; Returns once LY equals B.
wait_line:
        ldh a, (0x44)
        cp b
        jr nz, wait_line
        ret

; Returns once the STAT mode equals B.
wait_mode:
        ldh a, (0x41)
        and #0x03
        cp b
        jr nz, wait_mode
        ret

; Waits for line B and logs STAT's coincidence bit.
log_coincidence_at:
        call wait_line
        ldh a, (0x41)
        and #0x04
        ld (hl+), a
        ret

; Counts the STAT interrupts of sources B over one frame, from the start of
; line 145 to the start of the next line 145, and logs the count (high, low).
count_stat_frame:
        di
        ld a, b
        ldh (0x41), a
        ld a, #0x02
        ldh (0xFF), a
        ld b, #145
        call wait_line
        ld de, #0
        xor a
        ldh (0x0F), a
        ei
1$:     ldh a, (0x44)
        cp b
        jr z, 1$
2$:     ldh a, (0x44)
        cp b
        jr nz, 2$
        di
        ld a, d
        ld (hl+), a
        ld a, e
        ld (hl+), a
        xor a
        ldh (0xFF), a
        ret

        .org 0x600
        .include "timing_report.inc"
