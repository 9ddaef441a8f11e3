; makebin: -yn CON-IMEHALT -yt 0x00 -ya 0
; EI, DI and RETI (Pan Docs, Interrupts; the Complete Technical Reference's
; EI, DI and RETI entries) and HALT with its bug (Pan Docs, HALT).
;
; The handlers log their vector, B and return address (console_irq.inc) and
; return with IME = 0. On a failure: 0xC000 = the case, 0xC001 = the value
; read, 0xC002 = the value expected; the log is at 0xC100 (a state dump, or
; the trace of `zolvo-headless ROM --model console --trace FILE`).
        .area _HEADER (ABS)

        .org 0x28                       ; case 10: the pushed address to DE
        pop de
        jp (hl)

        .include "console_irq.inc"

        ; Stops the timer and sets TIMA; IF cleared, IE = timer.
        .macro TIMER_AT value
        xor a
        ldh (0x07), a
        ldh (0x06), a                   ; TMA = 0
        ld a, #value
        ldh (0x05), a
        xor a
        ldh (0x0F), a
        ld a, #0x04
        ldh (0xFF), a
        .endm

        .org 0x100
        nop
        jp start

        .org 0x150
start:
        di
        ld sp, #STACK
        xor a
        ldh (0xFF), a                   ; IE = 0
        ldh (0x40), a                   ; LCD off: no LCD requests
        call irq_setup

; Case 1: EI enables after the next instruction: with the timer
; requested and enabled, the first INC B runs, then the dispatch: B = 1 and
; the return address is the second INC B.
        ld a, #0x04
        ldh (0xFF), a
        ldh (0x0F), a
        ld b, #0
        ei
        inc b
1$:     inc b
        di
        EXPECT_LOG_COUNT 1, 1
        EXPECT_LOG 1, 0, 0x50, 1, 1$
        ld a, b
        EXPECT 1, 2

; Case 2: EI then DI lets nothing in: DI cancels the waiting EI.
        call log_clear
        ld a, #0x04
        ldh (0x0F), a
        ei
        di
        nop
        nop
        EXPECT_LOG_COUNT 2, 0
        ldh a, (0x0F)
        and #0x04
        EXPECT 2, 0x04

; Case 3: DI acts at once, and the check in the fetch that overlaps it finds
; nothing (the Complete Technical Reference's DI). Rounds of EI, NOP, DI: IME
; is 1 only from the end of the NOP to DI, so an interrupt can be dispatched
; only before a DI, never after one. A timer overflow comes in the middle of
; the rounds; three runs, starting 0, 1 and 2 M-cycles later against the timer,
; put its request in each M-cycle of a round. Each time the return address must
; hold a DI (0xF3).
        ld c, #0
3$:     call log_clear
        TIMER_AT 0xFD                   ; the third step overflows
        ld hl, #5$                      ; HL = 5$ - C: a JP HL there runs C
        ld a, c                         ; NOPs before the rounds
        or a
        jr z, 9$
        dec hl
        dec a
        jr z, 9$
        dec hl
9$:     xor a
        ldh (0x04), a                   ; the counter restarts
        ld a, #0x05
        ldh (0x07), a                   ; 4 M-cycles a step
        jp (hl)
        nop
        nop
5$:     .rept 24                        ; 72 M-cycles: the overflow, about
        ei                              ; 16 M-cycles after the DIV write,
        nop                             ; comes inside
        di
        .endm
        EXPECT_LOG_COUNT 3, 1
        ld hl, #LOG + 2
        ld a, (hl+)
        ld h, (hl)
        ld l, a
        ld a, (hl)
        EXPECT 3, 0xF3
        inc c
        ld a, c
        cp #3
        jp nz, 3$

; Case 4: RETI enables at once (the Complete Technical Reference's RETI): the
; timer request pending with IME = 0 is dispatched right after RETI, before the
; INC B at its return address: B = 0 and the return address is the INC B.
        call log_clear
        ld a, #0x04
        ldh (0xFF), a
        ldh (0x0F), a
        ld b, #0
        call do_reti
6$:     inc b
        di
        EXPECT_LOG_COUNT 4, 1
        EXPECT_LOG 4, 0, 0x50, 0, 6$

; Case 5: HALT with IME = 1 waits for the timer, then dispatches; the return
; address is the instruction after HALT.
        call log_clear
        TIMER_AT 0xF0
        ld a, #0x05
        ldh (0x07), a
        ld b, #0
        ei
        nop
        halt
7$:     inc b
        di
        EXPECT_LOG_COUNT 5, 1
        EXPECT_LOG 5, 0, 0x50, 0, 7$
        ld a, b
        EXPECT 5, 1

; Case 6: HALT with IME = 0 and nothing pending waits until IE & IF, then
; goes on with the next instruction once, without a handler; IF keeps its
; bit. TIMA counted from 0xF0 through the overflow to 0x00-0x0F.
        call log_clear
        TIMER_AT 0xF0
        ld a, #0x05
        ldh (0x07), a
        ld b, #0
        halt
        inc b
        ldh a, (0x05)
        and #0xF0
        EXPECT 6, 0x00                  ; it waited for the overflow
        ld a, b
        EXPECT 6, 1
        EXPECT_LOG_COUNT 6, 0
        ldh a, (0x0F)
        and #0x04
        EXPECT 6, 0x04

; Case 7: the halt bug: IME = 0 and the timer already pending: HALT
; does not wait and the byte after it is read twice: INC A runs twice.
        TIMER_AT 0x00                   ; stopped
        ld a, #0x04
        ldh (0x0F), a
        xor a
        halt
        inc a
        EXPECT 7, 2
; Case 8: HALT; LD A,0x14 (3E 14): the 0x3E is read again as the operand, so
; A = 0x3E, then 0x14 runs as INC D.
        ld d, #0
        .db 0x76, 0x3E, 0x14
        ld c, d
        EXPECT 8, 0x3E
        ld a, c
        EXPECT 8, 1
        EXPECT_LOG_COUNT 8, 0

; Case 9: EI just before the bugged HALT: the interrupt is taken and returns
; to the HALT itself, which runs again and, with IME = 0 and IF cleared by the
; dispatch, waits for the next overflow, then goes on. TIMA starts at
; 0xC0 so that the overflow (256 M-cycles on) comes after the handler is done.
        call log_clear
        TIMER_AT 0xC0
        ld a, #0x05
        ldh (0x07), a
        ld a, #0x04
        ldh (0x0F), a
        ld b, #0
        ei
8$:     halt
        inc b
        ldh a, (0x05)
        di
        and #0xF0
        EXPECT 9, 0x00                  ; the second HALT waited
        EXPECT_LOG_COUNT 9, 1
        EXPECT_LOG 9, 0, 0x50, 0, 8$
        ld a, b
        EXPECT 9, 1

; Case 10: RST right after the bugged HALT: its fetch does not advance PC, so
; the address it pushes is the RST's own. 0x28 pops it into DE and jumps on.
        TIMER_AT 0x00                   ; stopped; IE = timer
        ld a, #0x04
        ldh (0x0F), a
        ld hl, #12$
        halt
11$:    rst 0x28
12$:    ld c, d
        ld a, e
        EXPECT 10, <11$
        ld a, c
        EXPECT 10, >11$
        jp report_pass

do_reti:
        reti

        .include "console_report.inc"
