; makebin: -yn CON-LOCK -yt 0x00 -ya 0
; An undefined opcode locks the processor (Pan Docs, CPU Instruction Set):
; nothing more is fetched and no interrupt is taken. The pass report goes out
; first; then the timer interrupt is enabled, whose handler sends 0x42 (a
; failure byte), and 0xD3 runs. Locked, nothing follows the six report bytes; a
; processor that went on would take the timer interrupt within 1024 M-cycles
; and send 0x42.
        .area _HEADER (ABS)

        .org 0x50                       ; the timer
        jp timer_handler

        .org 0x100
        nop
        jp start

        .org 0x150
start:
        di
        ld sp, #0xDFF0
        xor a
        ldh (0xFF), a                   ; IE = 0
        ldh (0x40), a                   ; LCD off
        ld a, #3                        ; the pass report, as report_pass
        call report_send                ; sends it
        ld a, #5
        call report_send
        ld a, #8
        call report_send
        ld a, #13
        call report_send
        ld a, #21
        call report_send
        ld a, #34
        call report_send
        ld b, b
        xor a
        ldh (0x06), a                   ; TMA = 0
        ldh (0x05), a
        ldh (0x0F), a
        ld a, #0x05
        ldh (0x07), a                   ; overflows every 256 x 4 M-cycles
        ld a, #0x04
        ldh (0xFF), a
        ei
        nop
1$:     .db 0xD3                        ; undefined: the processor locks
        jr 1$

timer_handler:
        ld a, #0x42
        call report_send
        di
2$:     jr 2$

        .include "console_report.inc"
