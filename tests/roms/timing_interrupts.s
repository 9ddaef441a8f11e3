; makebin: -yn TIMINGINT -yt 0x00 -ya 0
; Interrupt dispatch order and vectors, the delays of EI, DI and RETI, and
; HALT with and without interrupts enabled. Every handler appends four bytes
; to a log at 0xC000 (HL): its letter, B, and the return address it will use
; (high, low). The log is sent over serial at the end, one test per line.
        .area _HEADER (ABS)

        .org 0x40                       ; VBlank
        ld a, #0x56                     ; 'V'
        jp log_interrupt
        .org 0x48                       ; LCD status
        ld a, #0x4C                     ; 'L'
        jp log_interrupt
        .org 0x50                       ; timer
        ld a, #0x54                     ; 'T'
        jp log_interrupt
        .org 0x58                       ; serial
        ld a, #0x53                     ; 'S'
        jp log_interrupt
        .org 0x60                       ; joypad
        ld a, #0x4A                     ; 'J'
        jp log_interrupt

        .org 0x100
        nop
        jp start

        .org 0x150
start:
        di
        ld sp, #0xDFF0
        ld hl, #0xC000

; Test 1: all five requests pending with IE = 0 (the dispatch does not look at
; IE). Highest bit first, and RETI lets exactly one INC B run before the next.
        xor a
        ldh (0xFF), a
        ld b, #0
        ld a, #0x1F
        ldh (0x0F), a
        jp test1

; Test 2: EI directly followed by DI never enables: the VBlank request stays.
test2:
        ld a, #0x01
        ldh (0x0F), a
        ei
        di
        nop
        nop
        nop
        ldh a, (0x0F)
        ld (hl+), a
        xor a
        ldh (0x0F), a

; Test 3: a serial transfer started at 0x282 requests its interrupt in the
; pass of its eighth instruction, the DI at 0x28A; the DI has not taken effect
; yet, so the handler runs before the INC B at 0x28B.
        ld a, #0x08
        ldh (0xFF), a
        ld b, #0
        ld a, #0x2A                     ; '*', sent when the transfer starts
        ldh (0x01), a
        ei
        nop
        jp test3

; Test 4: HALT at 0x300 with interrupts enabled, woken by a timer overflow.
test4:
        di
        ld a, #0x04
        ldh (0xFF), a
        xor a
        ldh (0x0F), a
        ld b, #0
        ld a, #0xF0
        ldh (0x06), a                   ; TMA
        ld a, #0x05
        ldh (0x07), a                   ; 16 cycles per step, count from TMA
        ei
        nop
        jp test4_halt

; Test 5: HALT with interrupts disabled does not stop; the byte after it is
; read twice.
test5:
        di
        nop
        xor a
        ldh (0x07), a
        ldh (0xFF), a
        ld b, #0
        halt
        inc b                           ; runs twice: B = 2
        ld a, b
        ld (hl+), a
        halt
        .db 0x3E                        ; LD A,n reads its own opcode as n: A = 0x3E
        inc a                           ; A = 0x3F
        ld (hl+), a

; Report.
        ld hl, #0xC000
        ld c, #20
        call print_bytes
        ld c, #1
        call print_bytes
        ld c, #4
        call print_bytes
        ld c, #4
        call print_bytes
        ld c, #2
        call print_bytes
        jp report_done

log_interrupt:
        ld (hl+), a
        ld a, b
        ld (hl+), a
        pop de
        push de
        ld a, d
        ld (hl+), a
        ld a, e
        ld (hl+), a
        reti

        .org 0x200
test1:
        ei
        inc b
        inc b
        inc b
        inc b
        inc b
        inc b
        inc b
        inc b
        di
        nop
        jp test2

        .org 0x280
test3:
        ld a, #0x81
        ldh (0x02), a
        nop
        nop
        nop
        nop
        nop
        nop
        di
        inc b
        inc b
        nop
        jp test4

        .org 0x300
test4_halt:
        halt
        inc b
        di
        nop
        jp test5

        .org 0x400
        .include "timing_report.inc"
