; makebin: -yn CON-INTR -yt 0x00 -ya 0
; Interrupts (Pan Docs, Interrupts): IF's unused bits, IE & IF deciding, the
; lowest pending bit first, the 5 M-cycles of a dispatch, and the high-byte
; push writing IE (ie_push).
;
; The handlers log their vector, B and return address (console_irq.inc). On a
; failure: 0xC000 = the case, 0xC001 = the value read, 0xC002 = the value
; expected; the log is at 0xC100 (a state dump, or the trace of
; `zolvo-headless ROM --model console --trace FILE`).
        .area _HEADER (ABS)

        .org 0x00                       ; a cancelled dispatch goes to 0x0000
        jp ie_push_landed

        .include "console_irq.inc"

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

; Case 1: IF bits 7-5 read 1 (unimplemented; Pan Docs' hand-off IF is
; 0xE1).
        xor a
        ldh (0x0F), a
        ldh a, (0x0F)
        EXPECT 1, 0xE0
        ld a, #0x1F
        ldh (0x0F), a
        ldh a, (0x0F)
        EXPECT 1, 0xFF

; Cases 2-4: an interrupt is served only when IME = 1 and IE & IF has its bit
; (Pan Docs, Interrupts). EI enables after the NOP that follows it; a second NOP
; gives any dispatch its chance before DI.
        xor a
        ldh (0xFF), a                   ; IE = 0, IF = timer: nothing
        ld a, #0x04
        ldh (0x0F), a
        ei
        nop
        nop
        di
        EXPECT_LOG_COUNT 2, 0
        ldh a, (0x0F)
        and #0x1F
        EXPECT 2, 0x04                  ; still requested
        ld a, #0x08
        ldh (0xFF), a                   ; IE = serial, IF = timer: nothing
        ei
        nop
        nop
        di
        EXPECT_LOG_COUNT 3, 0
        ld a, #0x04
        ldh (0xFF), a                   ; IE = timer, IF = timer: served once,
        ei                              ; its IF bit cleared
        nop
        nop
        di
        EXPECT_LOG_COUNT 4, 1
        ld a, (LOG)
        EXPECT 4, 0x50
        ldh a, (0x0F)
        and #0x1F
        EXPECT 4, 0x00

; Case 5: all five requested and enabled: the lowest bit first. Each
; handler returns with IME = 0, so each EI lets one INC B run and then one
; dispatch in: VBlank with B = 1, LCD with 2, timer 3, serial 4, joypad 5.
        call log_clear
        ld b, #0
        ld a, #0x1F
        ldh (0xFF), a
        ldh (0x0F), a
        ei
        inc b
        ei
        inc b
        ei
        inc b
        ei
        inc b
        ei
        inc b
        di
        EXPECT_LOG_COUNT 5, 5
        ld hl, #LOG
        ld b, #0x40                     ; the vector expected
        ld c, #1                        ; B expected
1$:     ld a, (hl+)
        ld d, b
        ld e, #5
        call check
        ld a, (hl+)
        ld d, c
        call check
        inc hl
        inc hl
        ld a, b
        add a, #8
        ld b, a
        inc c
        ld a, c
        cp #6
        jr nz, 1$
        ldh a, (0x0F)
        and #0x1F
        EXPECT 5, 0x00

; Case 6: a dispatch takes 5 M-cycles (Pan Docs, Interrupt Handling). Measured
; with TIMA at 4 M-cycles a step (TAC = 0x05) between two LDH A,(0x05) reads
; (each reads in its third M-cycle), the first kept in B by LD B,A: the reads
; are 1 + T + 3 M-cycles apart, T the code between. Four rounds of: LD A,n (2),
; LDH (n),A requesting the serial interrupt (3), NOP (1; the dispatch comes
; after the LDH or after the NOP, both inside the round), dispatch (5), the
; vector's JP to the slot (4), RETI (4, enabling at once): 19 M-cycles. T = 76,
; so exactly (76 + 4) / 4 = 20 steps, whatever the timer's phase.
        xor a
        ldh (0x06), a                   ; TMA = 0
        ld a, #0x05
        ldh (0x07), a
        ld a, #0xD9                     ; the serial slot: RETI
        ld (IRQ_SLOTS + 0x18), a
        ld a, #0x08
        ldh (0xFF), a
        xor a
        ldh (0x0F), a
        ei
        nop                             ; IME = 1, nothing requested
        ldh a, (0x05)
        ld b, a
        .rept 4
        ld a, #0x08
        ldh (0x0F), a
        nop
        .endm
        ldh a, (0x05)
        di
        sub b
        EXPECT 6, 20
        call irq_setup                  ; the serial slot logs again

; Cases 7 and 8: ie_push (no document says so; the accepted rule, which
; Mooneye's interrupts/ie_push checks). With
; SP = 0x0000 the dispatch's high-byte push writes IE; the vector is chosen
; after it from IE & IF. The code runs in page 0x0A, so IE becomes 0x0A.
        jp ie_push

        .org 0x0A00
ie_push:
; Case 7: IF = timer only: 0x0A has no timer bit and nothing else is
; requested: the dispatch is cancelled to 0x0000 and IF keeps its bit.
        ld a, #0x04
        ldh (0xFF), a
        ldh (0x0F), a
        ld sp, #0x0000
        ei
        nop                             ; dispatched here, pushing 0x0A and
                                        ; <ie_push_next
ie_push_next:
        nop
        ld sp, #STACK                   ; not cancelled
        ld a, #0xEE
        EXPECT 7, 0x00
ie_push_landed:
        ld sp, #STACK
        EXPECT_LOG_COUNT 7, 0           ; no handler ran
        ldh a, (0xFF)
        EXPECT 7, 0x0A                  ; IE = the high byte of ie_push_next
        ldh a, (0xFE)
        EXPECT 7, <ie_push_next          ; the low byte, at 0xFFFE
        ldh a, (0x0F)
        and #0x1F
        EXPECT 7, 0x04                  ; not cleared
; Case 8: IF = timer and serial: after the push IE = 0x0A, IE & IF = serial,
; so the serial vector is used and only its IF bit is cleared.
        ld a, #0x04
        ldh (0xFF), a
        ld a, #0x0C
        ldh (0x0F), a
        ld sp, #0x0000
        ei
        nop
2$:     nop                             ; the serial handler returns here
        ld sp, #STACK
        EXPECT_LOG_COUNT 8, 1
        ld a, (LOG)
        EXPECT 8, 0x58
        ld a, (LOG + 2)
        EXPECT 8, <2$
        ld a, (LOG + 3)
        EXPECT 8, >2$
        ldh a, (0x0F)
        and #0x1F
        EXPECT 8, 0x04
        jp report_pass

        .include "console_report.inc"
