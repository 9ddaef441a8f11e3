; makebin: -yn TIMINGSPEED -yt 0x00 -ya 0 -yc
; STOP and the speed switch of the colour machine: KEY1, the byte STOP skips,
; and the divider and timer at double speed, where every instruction's cycles
; count half. Results go to a log at 0xC000 (HL), sent over serial at the end.
        .area _HEADER (ABS)

        .org 0x100
        nop
        jp start

        .org 0x150
start:
        di
        ld sp, #0xDFF0
        ld hl, #0xC000
        xor a
        ldh (0xFF), a

; Test 1: KEY1 after reset, a switch request, and STOP with it.
        ldh a, (0x4D)
        ld (hl+), a
        ld a, #0x01
        ldh (0x4D), a
        ldh a, (0x4D)
        ld (hl+), a
        .db 0x10                        ; STOP (the assembler's "stop" adds a 0x00 byte)
        inc a                           ; skipped by STOP
        ld (hl+), a
        ldh a, (0x4D)
        ld (hl+), a

; Test 2: the divider at double speed, the same sequence as at normal speed.
        call divider_rounds

; Test 3: TIMA at period 16 after 20 rounds of DEC B + JR NZ.
        xor a
        ldh (0x06), a
        ld a, #0x05
        ldh (0x07), a
        ld b, #20
1$:     dec b
        jr nz, 1$
        ldh a, (0x05)
        ld (hl+), a
        xor a
        ldh (0x07), a

; Test 4: STOP again with KEY1 bit 0 still set switches back.
        .db 0x10                        ; STOP
        nop                             ; skipped
        ldh a, (0x4D)
        ld (hl+), a
        call divider_rounds

; Test 5: STOP with KEY1 bit 0 clear changes nothing.
        xor a
        ldh (0x4D), a
        .db 0x10                        ; STOP
        nop                             ; skipped
        ldh a, (0x4D)
        ld (hl+), a
        call divider_rounds

; Report.
        ld hl, #0xC000
        ld c, #4
        call print_bytes
        ld c, #2
        call print_bytes
        ld c, #1
        call print_bytes
        ld c, #3
        call print_bytes
        ld c, #3
        call print_bytes
        jp report_done

; Writes DIV, then twice: 15 rounds of DEC B + JR NZ and a DIV read.
divider_rounds:
        xor a
        ldh (0x04), a
        ld b, #15
1$:     dec b
        jr nz, 1$
        ldh a, (0x04)
        ld (hl+), a
        ld b, #15
2$:     dec b
        jr nz, 2$
        ldh a, (0x04)
        ld (hl+), a
        ret

        .org 0x400
        .include "timing_report.inc"
