; makebin: -yn TIMINGTIMER -yt 0x00 -ya 0
; The divider, the timer and the serial shifter, measured over instruction
; sequences of known cycle counts. Results go to a log at 0xC000 (HL) and are
; sent over serial at the end, one test per line.
        .area _HEADER (ABS)

        .org 0x08                       ; RST 0x08 lands on a bare RET
        ret

        .org 0x100
        nop
        jp start

        .org 0x150
start:
        di
        ld sp, #0xDFF0
        ld hl, #0xC000
        xor a
        ldh (0xFF), a                   ; IE = 0: requests only show in IF

; Test 1: DIV counts down once per 256 cycles after a write stores 0.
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

; Test 2: DIV drops the cycles beyond 256 at each step: 64 rounds of
; RST 0x08 (32) + RET (8) + DEC B (4) + JR NZ (12).
        xor a
        ldh (0x04), a
        ld b, #64
3$:     rst 0x08
        dec b
        jr nz, 3$
        ldh a, (0x04)
        ld (hl+), a

; Test 3: TIMA after 20 rounds of DEC B + JR NZ for each timer period.
        ld c, #0x04
4$:     xor a
        ldh (0x06), a                   ; TMA 0
        ld a, c
        ldh (0x07), a                   ; start: TIMA counts from TMA
        ld b, #20
5$:     dec b
        jr nz, 5$
        ldh a, (0x05)
        ld (hl+), a
        inc c
        ld a, c
        cp #0x08
        jr nz, 4$

; Test 4: period 16 with 20-cycle instructions: one step per instruction, the
; surplus dropped. 12 x LD (a16),SP.
        xor a
        ldh (0x06), a
        ld a, #0x05
        ldh (0x07), a
        ld (0xC100), sp
        ld (0xC100), sp
        ld (0xC100), sp
        ld (0xC100), sp
        ld (0xC100), sp
        ld (0xC100), sp
        ld (0xC100), sp
        ld (0xC100), sp
        ld (0xC100), sp
        ld (0xC100), sp
        ld (0xC100), sp
        ld (0xC100), sp
        ldh a, (0x05)
        ld (hl+), a

; Test 5: overflow reloads TMA and requests the timer interrupt (IE bit 2).
        ld a, #0x04
        ldh (0xFF), a
        xor a
        ldh (0x0F), a
        ld a, #0xFC
        ldh (0x06), a                   ; TMA 0xFC
        ld a, #0x05
        ldh (0x07), a
        ld b, #6
6$:     dec b
        jr nz, 6$
        ldh a, (0x05)
        ld (hl+), a
        ldh a, (0x0F)
        ld (hl+), a
        xor a
        ldh (0xFF), a

; Test 6: a TAC write with bit 2 set restarts the count from TMA, and a byte
; written to TIMA while the timer runs does not stay.
        ld a, #0x33
        ldh (0x06), a
        ld a, #0x05
        ldh (0x07), a                   ; restart while running: TIMA = 0x33
        ldh a, (0x05)
        ld (hl+), a
        ld a, #0x99
        ldh (0x05), a
        ldh a, (0x05)
        ld (hl+), a
        xor a
        ldh (0x07), a                   ; stop: a written TIMA now stays
        ld a, #0x99
        ldh (0x05), a
        ldh a, (0x05)
        ld (hl+), a

; Test 7: the serial shifter moves one 1 bit in per instruction and ends after
; eight instructions. SB 'A' is sent when the transfer starts.
        ld a, #0x08
        ldh (0xFF), a
        xor a
        ldh (0x0F), a
        ld a, #0x41
        ldh (0x01), a
        ld a, #0x81
        ldh (0x02), a                   ; shift 1
        ldh a, (0x01)                   ; reads 0x83, shift 2
        ld (hl+), a                     ; 3
        nop                             ; 4
        nop                             ; 5
        nop                             ; 6
        nop                             ; 7
        ldh a, (0x02)                   ; reads SC 0xFF, shift 8 ends it
        ld (hl+), a
        ldh a, (0x01)
        ld (hl+), a
        ldh a, (0x02)
        ld (hl+), a
        ldh a, (0x0F)
        ld (hl+), a
        xor a
        ldh (0xFF), a

; Report.
        ld hl, #0xC000
        ld c, #2
        call print_bytes
        ld c, #1
        call print_bytes
        ld c, #4
        call print_bytes
        ld c, #1
        call print_bytes
        ld c, #2
        call print_bytes
        ld c, #3
        call print_bytes
        ld c, #5
        call print_bytes
        jp report_done

        .org 0x400
        .include "timing_report.inc"
