; makebin: -yn CON-INSTR -yt 0x00 -ya 0
; Instruction durations in M-cycles (the Complete Technical Reference's entry
; of each instruction), measured with the timer at 262,144 Hz (TAC = 0x05: one
; TIMA step per 4 M-cycles; Pan Docs, Timer and Divider Registers).
;
; How a case measures: TIME_START reads TIMA (LDH A,(n), whose read is its
; third M-cycle) and keeps it in B (LD B,A, 1 M-cycle); the code under
; test follows; TIME_END reads TIMA again the same way. From the first read to
; the second is 1 (LD B,A) + T (the code) + 3 (the second LDH up to its read)
; = T + 4 M-cycles. Every case runs its instruction four times (or a chain of
; four), so T is a multiple of 4 and the count of steps between the reads is
; exactly (T + 4) / 4 = T / 4 + 1, whatever the timer's phase. One M-cycle too
; many or too few in the instruction moves the count by exactly one step.
; TMA is 0, so an overflow reloads 0 and the difference mod 256 stays right.
;
; On a failure: 0xC000 = the case number, 0xC001 = the steps counted,
; 0xC002 = the steps expected (read them with a state dump, or in the trace
; of `zolvo-headless ROM --model console --trace FILE`).
        .area _HEADER (ABS)

        CASE_NO = 0xC000
        STACK = 0xDFF0
        DATA = 0xC100

        .macro TIME_START
        ldh a, (0x05)
        ld b, a
        .endm

        .macro TIME_END case, steps
        ldh a, (0x05)
        sub b
        ld d, #case
        ld e, #steps
        call check_steps
        .endm

; The RST case: four RSTs in a chain and a JP back, 4 x 4 + 4 = 20 M-cycles.
        .org 0x08
        rst 0x10
        .org 0x10
        rst 0x18
        .org 0x18
        rst 0x20
        .org 0x20
        jp rst_back

        .org 0x100
        nop
        jp start

        .org 0x150
start:
        di
        ld sp, #STACK
        xor a
        ldh (0xFF), a                   ; IE = 0: nothing is dispatched
        ldh (0x40), a                   ; LCD off: no LCD work during the cases
        ldh (0x06), a                   ; TMA = 0
        ld a, #0x05
        ldh (0x07), a                   ; timer on, 4 M-cycles a step
        ld hl, #DATA
        ld de, #DATA
        ld c, #0x80                     ; LDH (C) cases use HRAM 0xFF80

; Each expected count is T / 4 + 1, T = 4 x the instruction's M-cycles from
; the Complete Technical Reference (see the top of the file).

; 8-bit loads
        TIME_START                      ; NOP, 1 M: T = 4
        .rept 4
        nop
        .endm
        TIME_END 1, 2
        TIME_START                      ; LD r,r', 1 M: T = 4
        .rept 4
        ld c, d
        .endm
        TIME_END 2, 2
        TIME_START                      ; LD r,n, 2 M: T = 8
        .rept 4
        ld e, #0x12
        .endm
        TIME_END 3, 3
        TIME_START                      ; LD r,(HL), 2 M: T = 8
        .rept 4
        ld e, (hl)
        .endm
        TIME_END 4, 3
        TIME_START                      ; LD (HL),r, 2 M: T = 8
        .rept 4
        ld (hl), e
        .endm
        TIME_END 5, 3
        TIME_START                      ; LD (HL),n, 3 M: T = 12
        .rept 4
        ld (hl), #0x12
        .endm
        TIME_END 6, 4
        ld de, #DATA
        TIME_START                      ; LD A,(DE), 2 M: T = 8
        .rept 4
        ld a, (de)
        .endm
        TIME_END 7, 3
        ld de, #DATA
        TIME_START                      ; LD (DE),A, 2 M: T = 8
        .rept 4
        ld (de), a
        .endm
        TIME_END 8, 3
        TIME_START                      ; LD A,(HL+), 2 M: T = 8
        .rept 4
        ld a, (hl+)
        .endm
        TIME_END 9, 3
        TIME_START                      ; LD (HL-),A, 2 M: T = 8
        .rept 4
        ld (hl-), a
        .endm
        TIME_END 10, 3
        TIME_START                      ; LD A,(nn), 4 M: T = 16
        .rept 4
        ld a, (DATA)
        .endm
        TIME_END 11, 5
        TIME_START                      ; LD (nn),A, 4 M: T = 16
        .rept 4
        ld (DATA), a
        .endm
        TIME_END 12, 5
        ld c, #0x80
        TIME_START                      ; LDH A,(C), 2 M: T = 8
        .rept 4
        ldh a, (c)
        .endm
        TIME_END 13, 3
        TIME_START                      ; LDH (C),A, 2 M: T = 8
        .rept 4
        ldh (c), a
        .endm
        TIME_END 14, 3
        TIME_START                      ; LDH A,(n), 3 M: T = 12
        .rept 4
        ldh a, (0x80)
        .endm
        TIME_END 15, 4
        TIME_START                      ; LDH (n),A, 3 M: T = 12
        .rept 4
        ldh (0x80), a
        .endm
        TIME_END 16, 4

; 16-bit loads
        TIME_START                      ; LD rr,nn, 3 M: T = 12
        .rept 4
        ld de, #0x1234
        .endm
        TIME_END 17, 4
        TIME_START                      ; LD (nn),SP, 5 M: T = 20
        .rept 4
        ld (DATA), sp
        .endm
        TIME_END 18, 6
        ld hl, #STACK                   ; SP itself: LD SP,HL changes nothing
        TIME_START                      ; LD SP,HL, 2 M: T = 8
        .rept 4
        ld sp, hl
        .endm
        TIME_END 19, 3
        TIME_START                      ; PUSH rr, 4 M: T = 16
        .rept 4
        push de
        .endm
        TIME_END 20, 5
        TIME_START                      ; POP rr, 3 M: T = 12
        .rept 4
        pop de
        .endm
        TIME_END 21, 4
        TIME_START                      ; LD HL,SP+e, 3 M: T = 12
        .rept 4
        ldhl sp, #1
        .endm
        TIME_END 22, 4

; 8-bit arithmetic and logic
        ld hl, #DATA
        TIME_START                      ; ADD A,r, 1 M: T = 4
        .rept 4
        add a, c
        .endm
        TIME_END 23, 2
        TIME_START                      ; SBC A,(HL), 2 M: T = 8
        .rept 4
        sbc a, (hl)
        .endm
        TIME_END 24, 3
        TIME_START                      ; CP n, 2 M: T = 8
        .rept 4
        cp #0x12
        .endm
        TIME_END 25, 3
        TIME_START                      ; XOR r, 1 M: T = 4
        .rept 4
        xor c
        .endm
        TIME_END 26, 2
        TIME_START                      ; AND (HL), 2 M: T = 8
        .rept 4
        and (hl)
        .endm
        TIME_END 27, 3
        TIME_START                      ; INC r, 1 M: T = 4
        .rept 4
        inc c
        .endm
        TIME_END 28, 2
        TIME_START                      ; DEC r, 1 M: T = 4
        .rept 4
        dec c
        .endm
        TIME_END 29, 2
        TIME_START                      ; INC (HL), 3 M: T = 12
        .rept 4
        inc (hl)
        .endm
        TIME_END 30, 4
        TIME_START                      ; DEC (HL), 3 M: T = 12
        .rept 4
        dec (hl)
        .endm
        TIME_END 31, 4
        TIME_START                      ; DAA, 1 M: T = 4
        .rept 4
        daa
        .endm
        TIME_END 32, 2
        TIME_START                      ; CPL, 1 M
        .rept 4
        cpl
        .endm
        TIME_END 33, 2
        TIME_START                      ; SCF, 1 M
        .rept 4
        scf
        .endm
        TIME_END 34, 2
        TIME_START                      ; CCF, 1 M
        .rept 4
        ccf
        .endm
        TIME_END 35, 2
        TIME_START                      ; RLCA, 1 M
        .rept 4
        rlca
        .endm
        TIME_END 36, 2
        TIME_START                      ; RRCA, 1 M
        .rept 4
        rrca
        .endm
        TIME_END 37, 2
        TIME_START                      ; RLA, 1 M
        .rept 4
        rla
        .endm
        TIME_END 38, 2
        TIME_START                      ; RRA, 1 M
        .rept 4
        rra
        .endm
        TIME_END 39, 2

; 16-bit arithmetic
        TIME_START                      ; INC rr, 2 M: T = 8
        .rept 4
        inc de
        .endm
        TIME_END 40, 3
        TIME_START                      ; DEC rr, 2 M: T = 8
        .rept 4
        dec de
        .endm
        TIME_END 41, 3
        TIME_START                      ; ADD HL,rr, 2 M: T = 8
        .rept 4
        add hl, de
        .endm
        TIME_END 42, 3
        TIME_START                      ; ADD SP,e, 4 M: T = 16 (e = 0 keeps SP)
        .rept 4
        add sp, #0
        .endm
        TIME_END 43, 5

; The CB prefix
        ld hl, #DATA
        TIME_START                      ; RLC r, 2 M: T = 8
        .rept 4
        rlc e
        .endm
        TIME_END 44, 3
        TIME_START                      ; SWAP r, 2 M: T = 8
        .rept 4
        swap e
        .endm
        TIME_END 45, 3
        TIME_START                      ; SRL (HL), 4 M: T = 16
        .rept 4
        srl (hl)
        .endm
        TIME_END 46, 5
        TIME_START                      ; SET b,(HL), 4 M: T = 16
        .rept 4
        set 3, (hl)
        .endm
        TIME_END 47, 5
        TIME_START                      ; RES b,(HL), 4 M: T = 16
        .rept 4
        res 3, (hl)
        .endm
        TIME_END 48, 5
        TIME_START                      ; BIT b,r, 2 M: T = 8
        .rept 4
        bit 5, e
        .endm
        TIME_END 49, 3
        TIME_START                      ; BIT b,(HL), 3 M: T = 12
        .rept 4
        bit 5, (hl)
        .endm
        TIME_END 50, 4
        jp control

        .org 0x1000
; Control flow. Flags for the conditional forms are set before TIME_START,
; which changes none.
control:
        TIME_START                      ; JP nn, 4 M: T = 16
        jp 1$
1$:     jp 2$
2$:     jp 3$
3$:     jp 4$
4$:     TIME_END 51, 5
        scf
        TIME_START                      ; JP cc taken, 4 M: T = 16
        jp c, 5$
5$:     jp c, 6$
6$:     jp c, 7$
7$:     jp c, 8$
8$:     TIME_END 52, 5
        scf
        TIME_START                      ; JP cc not taken, 3 M: T = 12
        .rept 4
        jp nc, fail_jump
        .endm
        TIME_END 53, 4
        TIME_START                      ; (LD HL,nn 3 M + JP HL 1 M) x 4: T = 16
        ld hl, #11$
        jp (hl)
11$:    ld hl, #12$
        jp (hl)
12$:    ld hl, #13$
        jp (hl)
13$:    ld hl, #14$
        jp (hl)
14$:    TIME_END 54, 5
        TIME_START                      ; JR e, 3 M: T = 12
        jr 21$
21$:    jr 22$
22$:    jr 23$
23$:    jr 24$
24$:    TIME_END 55, 4
        xor a                           ; Z = 1
        TIME_START                      ; JR cc taken, 3 M: T = 12
        jr z, 25$
25$:    jr z, 26$
26$:    jr z, 27$
27$:    jr z, 28$
28$:    TIME_END 56, 4
        jr 30$
29$:    jp fail_jump                    ; within JR's reach
30$:    xor a
        TIME_START                      ; JR cc not taken, 2 M: T = 8
        .rept 4
        jr nz, 29$
        .endm
        TIME_END 57, 3
        TIME_START                      ; CALL nn, 6 M: T = 24
        call 31$
31$:    call 32$
32$:    call 33$
33$:    call 34$
34$:    TIME_END 58, 7
        add sp, #8                      ; drop the four return addresses
        scf
        TIME_START                      ; CALL cc taken, 6 M: T = 24
        call c, 35$
35$:    call c, 36$
36$:    call c, 37$
37$:    call c, 38$
38$:    TIME_END 59, 7
        add sp, #8
        scf
        TIME_START                      ; CALL cc not taken, 3 M: T = 12
        .rept 4
        call nc, fail_jump
        .endm
        TIME_END 60, 4
        jp returns

fail_jump:                              ; a branch taken that should not be
        ld a, #0xEE
        ld (CASE_NO + 1), a
        jp report_fail

        .org 0x1200
; Returns: the return addresses are pushed first, last one first, so each
; return lands on the next return of the chain.
returns:
        ld de, #44$
        push de
        ld de, #43$
        push de
        ld de, #42$
        push de
        ld de, #41$
        push de
        TIME_START                      ; RET, 4 M: T = 16
        ret
41$:    ret
42$:    ret
43$:    ret
44$:    TIME_END 61, 5
        ld de, #48$
        push de
        ld de, #47$
        push de
        ld de, #46$
        push de
        ld de, #45$
        push de
        scf
        TIME_START                      ; RET cc taken, 5 M: T = 20
        ret c
45$:    ret c
46$:    ret c
47$:    ret c
48$:    TIME_END 62, 6
        scf
        TIME_START                      ; RET cc not taken, 2 M: T = 8
        .rept 4
        ret nc
        .endm
        TIME_END 63, 3
        ld de, #54$
        push de
        ld de, #53$
        push de
        ld de, #52$
        push de
        ld de, #51$
        push de
        TIME_START                      ; RETI, 4 M: T = 16 (IE = 0: nothing
        reti                            ; can be dispatched)
51$:    reti
52$:    reti
53$:    reti
54$:    TIME_END 64, 5
        di
        TIME_START                      ; RST n x 4 + JP nn: 4 x 4 + 4 = 20
        rst 0x08
rst_back:
        TIME_END 65, 6
        add sp, #8
        TIME_START                      ; DI, 1 M: T = 4
        .rept 4
        di
        .endm
        TIME_END 66, 2
        TIME_START                      ; EI, 1 M: T = 4
        .rept 4
        ei
        .endm
        TIME_END 67, 2
        di
        jp report_pass

; A = steps counted, E = steps expected, D = the case. Returns if they agree;
; keeps HL.
check_steps:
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
