; makebin: -yn CON-FLAGS -yt 0x00 -ya 0
; Flags (the flag lines of the Complete Technical Reference's instruction
; entries; Pan Docs, CPU Registers and Flags): POP AF keeps only F's top four
; bits; ADD SP,e and LD HL,SP+e take H and C from the unsigned add of e to SP's
; low byte and clear Z and N; DAA over every value of A and every Z, N, H, C.
;
; On a failure: 0xC000 = the case, 0xC001 = the value read, 0xC002 = the
; value expected, and for DAA 0xC003 = A before, 0xC004 = F before, 0xC005 = 0
; for A, 1 for F (a state dump, or the trace of `zolvo-headless ROM --model
; console --trace FILE`).
        .area _HEADER (ABS)

        CASE_NO = 0xC000
        DAA_IN = 0xC003
        SP_OUT = 0xC010
        STACK = 0xDFF0

        ; F = flags before the instruction (low nibble 0)
        .macro SET_F flags
        ld bc, #flags
        push bc
        pop af
        .endm

        ; F after the instruction to A. SP must be the stack.
        .macro GET_F
        push af
        pop bc
        ld a, c
        .endm

        .macro EXPECT case, value
        ld d, #case
        ld e, #value
        call check
        .endm

        ; ADD SP,e from SP = from, with F = before (0xF0 or 0x00) first:
        ; SP must become result and F flags.
        .macro ADD_SP case, from, offset, result, flags, before
        SET_F before
        ld sp, #from
        add sp, #offset
        ld (SP_OUT), sp
        ld sp, #STACK
        GET_F
        EXPECT case, flags
        ld a, (SP_OUT)
        EXPECT case, <result
        ld a, (SP_OUT + 1)
        EXPECT case, >result
        .endm

        ; LD HL,SP+e the same way: HL becomes result, SP is unchanged.
        .macro LD_HL_SP case, from, offset, result, flags, before
        SET_F before
        ld sp, #from
        ldhl sp, #offset
        ld (SP_OUT), sp
        ld sp, #STACK
        GET_F
        EXPECT case, flags
        ld a, l
        EXPECT case, <result
        ld a, h
        EXPECT case, >result
        ld a, (SP_OUT)
        EXPECT case, <from
        ld a, (SP_OUT + 1)
        EXPECT case, >from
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

; POP AF: F bits 3-0 read 0 (no document says so: the
; accepted behaviour, which Mooneye's bits/reg_f checks).
        ld bc, #0x12FF
        push bc
        pop af
        push af
        pop bc
        ld a, b
        EXPECT 1, 0x12                  ; A is the high byte
        ld a, c
        EXPECT 1, 0xF0                  ; 0xFF without bits 3-0
        ld bc, #0x340F
        push bc
        pop af
        push af
        pop bc
        ld a, c
        EXPECT 2, 0x00
        ld bc, #0x56A5
        push bc
        pop af
        push af
        pop bc
        ld a, c
        EXPECT 3, 0xA0
        SET_F 0x0050                    ; the popped flags act: N and C set,
        jr nc, 1$                       ; Z and H clear
        jr z, 1$
        ld a, #0x10
        jr 2$
1$:     xor a
2$:     EXPECT 4, 0x10

; ADD SP,e and LD HL,SP+e (the Complete Technical Reference). Z = N = 0
; always; H = carry out of bit 3 and C = carry out of bit 7 of SP's low byte
; + e taken as unsigned.
;   0x00FF + 0x01: 0xF+0x1 = 0x10 H, 0xFF+0x01 = 0x100 C: 0x0100, F = 0x30
;   0x0000 + 0xFF (-1): 0x0+0xF, 0x00+0xFF = 0xFF, no carries: 0xFFFF, 0x00
;   0x0001 + 0xFF (-1): 0x1+0xF = 0x10 H, 0x01+0xFF = 0x100 C: 0x0000, 0x30
;     (the result is 0 but Z stays 0)
;   0xC008 + 0x08: 0x8+0x8 = 0x10 H, 0x08+0x08 = 0x10 no C: 0xC010, 0x20
;   0xC0F0 + 0x10: 0x0+0x0 no H, 0xF0+0x10 = 0x100 C: 0xC100, 0x10
;   0xD000 + 0x80 (-128): no carries: 0xCF80, 0x00
;   0xDFF8 + 0xF8 (-8): 0x8+0x8 = 0x10 H, 0xF8+0xF8 = 0x1F0 C: 0xDFF0, 0x30
;   0x1234 + 0x7F: 0x4+0xF = 0x13 H, 0x34+0x7F = 0xB3 no C: 0x12B3, 0x20
        ADD_SP 10, 0x00FF, 0x01, 0x0100, 0x30, 0x00F0
        ADD_SP 11, 0x00FF, 0x01, 0x0100, 0x30, 0x0000
        ADD_SP 12, 0x0000, -1, 0xFFFF, 0x00, 0x00F0
        ADD_SP 13, 0x0001, -1, 0x0000, 0x30, 0x00F0
        ADD_SP 14, 0x0001, -1, 0x0000, 0x30, 0x0000
        ADD_SP 15, 0xC008, 0x08, 0xC010, 0x20, 0x0000
        ADD_SP 16, 0xC0F0, 0x10, 0xC100, 0x10, 0x00F0
        ADD_SP 17, 0xD000, -128, 0xCF80, 0x00, 0x00F0
        ADD_SP 18, 0xDFF8, -8, 0xDFF0, 0x30, 0x0000
        ADD_SP 19, 0x1234, 0x7F, 0x12B3, 0x20, 0x00F0
        LD_HL_SP 20, 0x00FF, 0x01, 0x0100, 0x30, 0x00F0
        LD_HL_SP 21, 0x00FF, 0x01, 0x0100, 0x30, 0x0000
        LD_HL_SP 22, 0x0000, -1, 0xFFFF, 0x00, 0x00F0
        LD_HL_SP 23, 0x0001, -1, 0x0000, 0x30, 0x00F0
        LD_HL_SP 24, 0xC008, 0x08, 0xC010, 0x20, 0x0000
        LD_HL_SP 25, 0xC0F0, 0x10, 0xC100, 0x10, 0x00F0
        LD_HL_SP 26, 0xD000, -128, 0xCF80, 0x00, 0x00F0
        LD_HL_SP 27, 0xDFF8, -8, 0xDFF0, 0x30, 0x0000
        LD_HL_SP 28, 0x1234, 0x7F, 0x12B3, 0x20, 0x00F0

; DAA, a few results worked by hand from its rule, before the whole table.
; Neither Pan Docs nor the Complete Technical Reference gives the rule; it is
; the one the public tests (blargg's cpu_instrs, Mooneye's instr/daa) check:
;   0x9A, N=0 H=0 C=0: 0x9A > 0x99: +0x60, C; low digit 0xA > 9: +0x06:
;     0x9A + 0x66 = 0x100 -> 0x00; Z, C: F = 0x90
;   0x0F, N=0: low digit > 9: +0x06 = 0x15, F = 0x00
;   0x45, N=0 C=1: +0x60 = 0xA5, C stays: F = 0x10
;   0x15, N=1 H=1: -0x06 = 0x0F, N kept: F = 0x40
;   0x00, N=1 H=1 C=1: -0x66 = 0x9A, N and C: F = 0x50
;   0x0A, N=1 H=0 C=0: no correction after a subtraction: 0x0A, F = 0x40
        ld hl, #daa_cases
        ld d, #30
3$:     ld a, (hl+)
        ld b, a
        ld a, (hl+)
        ld c, a
        push bc
        pop af
        daa
        push af
        pop bc
        ld a, b
        ld e, (hl)
        inc hl
        call check
        ld a, c
        ld e, (hl)
        inc hl
        call check
        inc d
        ld a, d
        cp #36
        jr nz, 3$

; Every A (0-255) with every F (0x00-0xF0): the machine's DAA against the rule
; computed below without DAA. Case 40; the inputs are kept at 0xC003.
        ld hl, #0x0000                  ; H = A, L = F
4$:     ld a, h
        ld (DAA_IN), a
        ld a, l
        ld (DAA_IN + 1), a
        push hl
        pop af
        daa
        push af
        pop de                          ; D = A, E = F from the machine
        call daa_rule                   ; B = A, C = F from the rule
        xor a
        ld (DAA_IN + 2), a
        ld a, d
        cp b
        jr nz, 5$
        ld a, #1
        ld (DAA_IN + 2), a
        ld a, e
        cp c
        jr nz, 6$
        ld a, l
        add a, #0x10
        ld l, a
        jr nz, 4$
        inc h
        jr nz, 4$
        jp report_pass
5$:     ld c, b                         ; A differs
        ld e, d
6$:     ld a, #40                       ; F differs (or A, from 5$)
        ld (CASE_NO), a
        ld a, e
        ld (CASE_NO + 1), a
        ld a, c
        ld (CASE_NO + 2), a
        jp report_fail

; The DAA rule for A = H, F = L; gives A in B and F in C.
;   N = 0: if C or A > 0x99, add 0x60 and set C; then if H or the low digit
;          of A > 9, add 0x06.
;   N = 1: if C, subtract 0x60 (C stays); if H, subtract 0x06.
;   Z from the new A, N kept, H = 0.
daa_rule:
        ld b, h
        ld a, l
        and #0x10
        ld c, a                         ; C flag in, kept unless set below
        bit 6, l
        jr nz, 3$
        ld a, c                         ; addition
        or a
        jr nz, 1$
        ld a, b
        cp #0x9A
        jr c, 2$
1$:     ld a, b
        add a, #0x60
        ld b, a
        ld c, #0x10
2$:     bit 5, l
        jr nz, 21$
        ld a, h
        and #0x0F
        cp #0x0A
        jr c, 5$
21$:    ld a, b
        add a, #0x06
        ld b, a
        jr 5$
3$:     ld a, c                         ; subtraction
        or a
        jr z, 4$
        ld a, b
        sub #0x60
        ld b, a
4$:     bit 5, l
        jr z, 5$
        ld a, b
        sub #0x06
        ld b, a
5$:     ld a, l
        and #0x40                       ; N kept
        or c
        ld c, a
        ld a, b
        or a
        ret nz
        set 7, c                        ; Z
        ret

; A before, F before, A after, F after (see the hand-worked list above).
daa_cases:
        .db 0x9A, 0x00, 0x00, 0x90
        .db 0x0F, 0x00, 0x15, 0x00
        .db 0x45, 0x10, 0xA5, 0x10
        .db 0x15, 0x60, 0x0F, 0x40
        .db 0x00, 0x70, 0x9A, 0x50
        .db 0x0A, 0x40, 0x0A, 0x40

; A = the value read, E = the value expected, D = the case. Returns if they
; agree; keeps every register but A and F.
check:
        push hl
        ld hl, #CASE_NO
        ld (hl), d
        inc hl
        ld (hl+), a
        ld (hl), e
        pop hl
        cp e
        ret z
        jp report_fail

        .include "console_report.inc"
