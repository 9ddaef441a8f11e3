; makebin: -yn CON-MEMTIME -yt 0x00 -ya 0
; The M-cycle in which instructions read and write memory (the timing diagrams
; of the Complete Technical Reference's instruction entries), found with TIMA
; as it overflows (Pan Docs, Timer Obscure Behaviour).
;
; Every case starts the same way (`arm`): the timer is stopped, TMA = 0x50,
; TIMA = 0xFA, IF cleared; DIV is written (the system counter restarts)
; and the timer started at 4 M-cycles a step (TAC = 0x05). The sixth step then
; overflows: in that M-cycle, "A", TIMA reads 0x00; from the next, "B", it
; reads TMA and IF bit 2 is set. A write to TIMA in A stays and cancels
; the reload and the interrupt; a write in B is lost, TIMA holding TMA. `arm`
; returns after a run of N NOPs, so the instruction under test starts a
; chosen number of M-cycles before A.
;
; Which N puts an access in A is not assumed: the cartridge first finds it.
; With N = N0, the LDH A,(0x05) right after `arm` reads 0x00: its read, in
; its third M-cycle, is in A. For an instruction whose access is its
; k-th M-cycle (its opcode fetch being the first), after P M-cycles of set-up
; code, the access is in A with N = N0 + 3 - P - k, in B with one more; each
; case gives that difference as its delay (d below).
;
; After the instruction, LDH A,(C) (C = 0x05, read in its second M-cycle)
; reads TIMA, then IF is read; steps come every 4 M-cycles after A.
;
; On a failure: 0xC000 = the case, 0xC001 = the value read, 0xC002 = the value
; expected, 0xC003 = 0 for a value, 1 for IF bit 2; 0xC004 = N0 (a state dump,
; or the trace of `zolvo-headless ROM --model console --trace FILE`).
        .area _HEADER (ABS)

        CASE_NO = 0xC000
        N0 = 0xC004
        STACK = 0xDFF0

        .macro ARM case, delay
        ld a, #case
        ld (CASE_NO), a
        ld a, #delay
        call arm
        .endm

        ; TIMA to B (read in the LDH's second M-cycle), then IF to E.
        .macro RESULT
        ldh a, (c)
        ld b, a
        ldh a, (0x0F)
        ld e, a
        .endm

        ; B and E (from RESULT) against the expected TIMA and IF bit 2.
        .macro EXPECT_TIMA_IF value, flag
        ld a, b
        ld d, #value
        call check_value
        ld a, e
        and #0x04
        ld d, #flag
        call check_flag
        .endm

        .macro EXPECT value
        ld d, #value
        call check_value
        .endm

        .org 0x38                       ; the RST case: TIMA, then back
        ldh a, (c)
        jp (hl)

        .org 0x58                       ; the dispatch case (serial): the same
        ldh a, (c)
        jp (hl)

        .org 0x100
        nop
        jp start

        .org 0x150
start:
        di
        ld sp, #STACK
        xor a
        ldh (0xFF), a                   ; IE = 0
        ldh (0x40), a                   ; LCD off

; Finding N0: the smallest N at which the LDH after `arm` reads 0x00.
        xor a
        ld (N0), a
        ld (CASE_NO), a
        ld d, a
1$:     ld a, d
        call arm
        ldh a, (0x05)
        or a
        jr z, 2$
        inc d
        ld a, d
        cp #33
        jr nz, 1$
        ld a, #0xFF                     ; the overflow's 0x00 was never seen
        ld (CASE_NO), a
        jp report_fail
2$:     ld a, d
        ld (N0), a

; Reads.
        ARM 1, -1                       ; LDH A,(n) one M-cycle before A: 0xFF
        ldh a, (0x05)
        EXPECT 0xFF
        ARM 2, 1                        ; LDH A,(n) in B: TMA, 0x50
        ldh a, (0x05)
        EXPECT 0x50
        ARM 3, -1                       ; LD A,(nn) reads in M4: d = 3 - 0 - 4
        ld a, (0xFF05)
        EXPECT 0x00
        ARM 4, 1                        ; LDH A,(C) reads in M2: d = 3 - 0 - 2
        ldh a, (c)
        EXPECT 0x00
        ARM 5, -2                       ; LD A,(HL) reads in M2: d = 3 - 3 - 2
        ld hl, #0xFF05                  ; P = 3
        ld a, (hl)
        EXPECT 0x00
        ARM 6, -3                       ; BIT 4,(HL) reads in M3: d = 3 - 3 - 3;
        ld hl, #0xFF05                  ; 0x00 gives Z = 1 (0xFF and 0x50 have
        bit 4, (hl)                     ; bit 4 set: Z = 0)
        push af
        pop de
        ld a, e
        and #0x80
        EXPECT 0x80
        ARM 7, -2                       ; POP reads the low byte in M2, from
        ld sp, #0xFF05                  ; SP = TIMA: d = 3 - 3 - 2
        pop de
        ld sp, #STACK
        ld a, e
        EXPECT 0x00
        ARM 8, -3                       ; POP reads the high byte in M3, from
        ld sp, #0xFF04                  ; SP + 1 = TIMA: d = 3 - 3 - 3
        pop de
        ld sp, #STACK
        ld a, d
        EXPECT 0x00

; Read-modify-write: INC (HL) reads in M2 and writes in M3.
        ARM 9, -3                       ; read in A - 1 (0xFF), write 0x00 in A:
        ld hl, #0xFF05                  ; kept, no interrupt. d = 3 - 3 - 2 - 1
        inc (hl)                        ; TIMA read in A + 2: 0x00
        RESULT
        EXPECT_TIMA_IF 0x00, 0
        ARM 10, -2                      ; read in A (0x00), 0x01 written in B:
        ld hl, #0xFF05                  ; lost: TMA and the interrupt. TIMA read
        inc (hl)                        ; in A + 3: 0x50
        RESULT
        EXPECT_TIMA_IF 0x50, 4
; A CB operation on (HL) reads in M3 and writes in M4.
        ARM 11, -4                      ; read in A - 1 (0xFF), 0xFE written in
        ld hl, #0xFF05                  ; A and kept. d = 3 - 3 - 3 - 1
        res 0, (hl)
        RESULT
        EXPECT_TIMA_IF 0xFE, 0
        ARM 12, -3                      ; read in A (0x00), 0x00 written in B:
        ld hl, #0xFF05                  ; lost; TMA 0x50, interrupt
        res 0, (hl)
        RESULT
        EXPECT_TIMA_IF 0x50, 4

; Writes: 0x80 written in A stays (read back in A + 2 or A + 3, no step yet)
; with no interrupt; written in B it is lost: 0x50 and the interrupt.
        ARM 13, -2                      ; LDH (n),A writes in M3: d = 3 - 2 - 3
        ld a, #0x80                     ; P = 2
        ldh (0x05), a
        RESULT
        EXPECT_TIMA_IF 0x80, 0
        ARM 14, -1
        ld a, #0x80
        ldh (0x05), a
        RESULT
        EXPECT_TIMA_IF 0x50, 4
        ARM 15, -3                      ; LD (nn),A writes in M4: d = 3 - 2 - 4
        ld a, #0x80
        ld (0xFF05), a
        RESULT
        EXPECT_TIMA_IF 0x80, 0
        ARM 16, -2
        ld a, #0x80
        ld (0xFF05), a
        RESULT
        EXPECT_TIMA_IF 0x50, 4
        ARM 17, -1                      ; LDH (C),A writes in M2: d = 3 - 2 - 2
        ld a, #0x80
        ldh (c), a
        RESULT
        EXPECT_TIMA_IF 0x80, 0
        ARM 18, 0
        ld a, #0x80
        ldh (c), a
        RESULT
        EXPECT_TIMA_IF 0x50, 4
        ARM 19, -3                      ; LD (HL),n writes in M3: d = 3 - 3 - 3
        ld hl, #0xFF05
        ld (hl), #0x80
        RESULT
        EXPECT_TIMA_IF 0x80, 0
        ARM 20, -2
        ld hl, #0xFF05
        ld (hl), #0x80
        RESULT
        EXPECT_TIMA_IF 0x50, 4
        ARM 21, -4                      ; LD (HL),r writes in M2: d = 3 - 5 - 2
        ld hl, #0xFF05                  ; P = 3 + 2
        ld b, #0x80
        ld (hl), b
        RESULT
        EXPECT_TIMA_IF 0x80, 0
        ARM 22, -3
        ld hl, #0xFF05
        ld b, #0x80
        ld (hl), b
        RESULT
        EXPECT_TIMA_IF 0x50, 4
        jp stack_writes

        .org 0x0800
; Stack writes, with SP = 0xFF07: the high byte goes to SP - 1 = TMA (0xFF06)
; and the low byte to SP - 2 = TIMA.
stack_writes:
        ARM 23, -7                      ; PUSH DE: TMA <- 0x66 in M3 (A - 1),
        ld sp, #0xFF07                  ; TIMA <- 0x80 in M4 (A), kept.
        ld de, #0x6680                  ; d = 3 - 6 - 4
        push de
        RESULT
        ld sp, #STACK
        EXPECT_TIMA_IF 0x80, 0
        ARM 24, -6                      ; TMA <- 0x66 in A, TIMA <- 0x80 in B:
        ld sp, #0xFF07                  ; lost, B reloads the new TMA: 0x66
        ld de, #0x6680
        push de
        RESULT
        ld sp, #STACK
        EXPECT_TIMA_IF 0x66, 4
        ARM 25, -6                      ; CALL: PC high -> TMA in M5, PC low ->
        ld sp, #0xFF07                  ; TIMA in M6 (A): d = 3 - 3 - 6. The
        call 1$                         ; return address is 1$ itself.
1$:     RESULT
        ld sp, #STACK
        EXPECT_TIMA_IF <1$, 0
        ARM 26, -5                      ; the low byte in B: lost; B reloads TMA
        ld sp, #0xFF07                  ; (now the high byte)
        call 2$
2$:     RESULT
        ld sp, #STACK
        EXPECT_TIMA_IF >2$, 4
        ARM 27, -7                      ; RST: high -> TMA in M3, low -> TIMA in
        ld sp, #0xFF07                  ; M4 (A): d = 3 - 6 - 4. 0x38 reads TIMA
        ld hl, #3$                      ; (LDH A,(C)) and jumps to HL.
        rst 0x38
3$:     ld b, a
        ldh a, (0x0F)
        ld e, a
        ld sp, #STACK
        EXPECT_TIMA_IF <3$, 0
        ARM 28, -6
        ld sp, #0xFF07
        ld hl, #4$
        rst 0x38
4$:     ld b, a
        ldh a, (0x0F)
        ld e, a
        ld sp, #STACK
        EXPECT_TIMA_IF >4$, 4
; LD (nn),SP writes SP's low byte in M4, the high byte in M5 (the order of
; the Complete Technical Reference's detailed pseudocode). SP = 0xDFF0.
        ARM 29, -1                      ; low byte 0xF0 -> TIMA in A, kept;
        ld (0xFF05), sp                 ; 0xDF -> TMA in A + 1. d = 3 - 0 - 4.
        RESULT                          ; TIMA read in A + 3: 0xF0
        EXPECT_TIMA_IF 0xF0, 0
        ARM 30, 0                       ; the low byte in B: lost, TMA 0x50
        ld (0xFF05), sp                 ; (0xDF is written only in B + 1); the
        RESULT                          ; read in A + 4 sees the next step: 0x51
        EXPECT_TIMA_IF 0x51, 4
        jp dispatch_writes

        .org 0x0C00
; The dispatch (Pan Docs, Interrupt Handling): two idle M-cycles, PC high -> SP
; - 1 in the third, PC low -> SP - 2 in the fourth, PC <- vector in the fifth.
; LDH (n),A requests the serial interrupt by writing IF in its third M-cycle;
; the check in the next fetch sees it (the Complete Technical Reference), so
; the dispatch follows at once and its fourth M-cycle is the seventh counted
; from the LDH's fetch. With SP = 0xFF07 the pushed PC (5$) goes high byte to
; TMA, low byte to TIMA. The serial vector reads TIMA (LDH A,(C)) in A + 3 or A
; + 4 and jumps to HL.
dispatch_writes:
        ld a, #0x08
        ldh (0xFF), a                   ; IE = serial
        ei
        ARM 31, -12                     ; the low byte in A, kept: d = 3 - 8 - 7
        ld sp, #0xFF07                  ; P = 3 + 3 + 2
        ld hl, #5$
        ld a, #0x08
        ldh (0x0F), a
5$:     ld b, a
        ldh a, (0x0F)
        ld e, a
        ld sp, #STACK
        EXPECT_TIMA_IF <5$, 0
        ei
        ARM 32, -11                     ; the high byte (0x0C, this page) to TMA
        ld sp, #0xFF07                  ; in A, the low byte in B: lost; B
        ld hl, #6$                      ; reloads 0x0C, and the read in A + 4
        ld a, #0x08                     ; sees the next step: 0x0D
        ldh (0x0F), a
6$:     ld b, a
        ldh a, (0x0F)
        ld e, a
        ld sp, #STACK
        EXPECT_TIMA_IF 0x0D, 4
        xor a
        ldh (0xFF), a

; CALL cc taken writes as CALL does: PC high in M5, PC low in M6.
        ARM 33, -7                      ; the low byte in A, kept: d = 3 - 4 - 6
        scf                             ; P = 1 + 3
        ld sp, #0xFF07
        call c, 7$
7$:     RESULT
        ld sp, #STACK
        EXPECT_TIMA_IF <7$, 0
        ARM 34, -6                      ; in B: lost; B reloads the high byte
        scf                             ; (0x0C, this page)
        ld sp, #0xFF07
        call c, 8$
8$:     RESULT
        ld sp, #STACK
        EXPECT_TIMA_IF 0x0C, 4

; Returns from SP = 0xFF05: the low byte of the address comes from TIMA, the
; high byte from TMA (0x50). RET and RETI read the low byte in M2, RET cc taken
; in M3 (its M2 tests the condition). Read in A, the address is 0x5000, whose
; JP HL goes on; read before or after A it is 0x50FF or 0x5050, and the NOPs
; up to 0x5100 lead to a failure there. HL = the way on, set first.
        ARM 35, -5                      ; RET: d = 3 - 6 - 2
        ld hl, #9$                      ; P = 3 + 3
        ld sp, #0xFF05
        ret
9$:     ld sp, #STACK
        ARM 36, -5                      ; RETI the same; IE = 0, and DI after
        ld hl, #10$
        ld sp, #0xFF05
        reti
10$:    di
        ld sp, #STACK
        ARM 37, -7                      ; RET C taken: d = 3 - 7 - 3
        ld hl, #11$                     ; P = 3 + 3 + 1
        ld sp, #0xFF05
        scf
        ret c
11$:    ld sp, #STACK
        jp report_pass

return_wrong:                           ; a return landed elsewhere than 0x5000
        ld sp, #STACK
        ld a, #0xEE
        ld (CASE_NO + 1), a
        jp report_fail

; A = the value read, D = the value expected. Returns if they agree.
check_value:
        ld hl, #CASE_NO + 3
        ld (hl), #0
        jr check
check_flag:
        ld hl, #CASE_NO + 3
        ld (hl), #1
check:
        ld hl, #CASE_NO + 1
        ld (hl+), a
        ld (hl), d
        cp d
        ret z
        jp report_fail

        .org 0x1000
; Arms the timer for a case (see the top) and returns after N0 + A NOPs;
; leaves C = 0x05. A run of N NOPs costs N M-cycles and everything else from
; the DIV write to the return is the same for every N.
arm:
        ld e, a
        ld a, (N0)
        add a, e
        cp #33
        jr c, 1$
        ld a, #0xFE                     ; the delay leaves the NOP run
        ld (CASE_NO + 3), a
        jp report_fail
1$:     ld e, a
        xor a
        ldh (0x07), a                   ; timer off while it is set up
        ld a, #0x50
        ldh (0x06), a                   ; TMA
        ld a, #0xFA
        ldh (0x05), a                   ; TIMA: the sixth step overflows
        xor a
        ldh (0x0F), a                   ; IF
        ld a, #<nops_end
        sub e
        ld l, a
        ld h, #>nops_end                ; the NOP run lies in one 256-byte page
        ld c, #0x05
        xor a
        ldh (0x04), a                   ; DIV write: the counter restarts at 0
        ld a, #0x05
        ldh (0x07), a                   ; timer on, 5 M-cycles after the DIV
        jp (hl)                         ; write: the watched bit 3 is 0 (S = 20)
nops:
        .rept 32
        nop
        .endm
nops_end:
        ret

; The landing of the returns (see case 35).
        .org 0x5000
        jp (hl)
        .rept 0xFF
        nop
        .endm
        jp return_wrong

        .include "console_report.inc"
