; makebin: -yn CON-DMA -yt 0x00 -ya 0
; OAM DMA (console.md §5.1): the write of 0xFF46 in M-cycle t0, a setup
; M-cycle t0 + 1, then one byte a cycle in t0 + 2 .. t0 + 161; OAM reads 0xFF
; while the copy runs (a [gap] whose accepted reading console.md gives: CPU
; reads of OAM return 0xFF) and the copied byte from t0 + 162; the copied
; bytes; 0xFF46 reading back the last value written; and a write during a
; copy, which starts a new copy after the same setup while the old one runs
; until then ([gap], accepted reading given by console.md), so OAM stays
; blocked until 161 M-cycles after the second write. A monochrome cartridge:
; while a copy runs, the processor uses only HRAM, so the probes run there
; and the stack is there too. The LCD is off, so only the copy blocks OAM.
; Results: see console_check.inc (0xC000...).
        .area _HEADER (ABS)

        .org 0x100
        nop
        jp start

        .org 0x150
        .include "console_check.inc"

PROBE = 0xFF80                          ; the probe routine, copied to HRAM
PROBE_BYTES = 40                        ; more than any probe's length

; A probe, called at PROBE with A = the source page and HL = the OAM byte to
; read: starts a copy in t0, reads (HL) at t0 + k into A, then waits until
; the copy is over (t0 + 162 at the latest) before returning. Only HRAM is
; touched until then: the code, the stack and relative jumps.
        .macro probe k
        ldh (0x46), a                   ; writes at t0
        wait k-2                        ; from t0 + 1
        ld a, (hl)                      ; starts at t0 + k - 1, reads at t0 + k
        wait 170
        ret
        .endm

; The same with a second write, of page C, at t0 + 82, and the read at
; t1 + k, t1 being that second write's M-cycle.
        .macro restart_probe k
        ldh (0x46), a                   ; writes at t0
        wait 78                         ; t0 + 1 .. t0 + 78
        ld a, c                         ; t0 + 79
        ldh (0x46), a                   ; starts at t0 + 80, writes at t1 = t0 + 82
        wait k-2                        ; from t1 + 1
        ld a, (hl)                      ; reads at t1 + k
        wait 170
        ret
        .endm

probe_2:        probe 2
probe_80:       probe 80
probe_161:      probe 161
probe_162:      probe 162
restart_161:    restart_probe 161
restart_162:    restart_probe 162

; Copies the probe at HL to PROBE.
to_hram:
        ld de, #PROBE
        ld b, #PROBE_BYTES
1$:     ld a, (hl+)
        ld (de), a
        inc de
        dec b
        jr nz, 1$
        ret

; Counts in A the bytes of OAM that differ from page H (L = 0).
oam_differences:
        ld de, #0xFE00
        ld c, #0
1$:     ld a, (de)
        cp (hl)
        jr z, 2$
        inc c
2$:     inc de
        inc l
        ld a, l
        cp #0xA0
        jr nz, 1$
        ld a, c
        ret

; Calls the probe at `routine` with page `page` (and C = `second`), reading `oam`.
        .macro run_probe routine, page, second, oam
        ld hl, #routine
        call to_hram
        ld c, #second
        ld hl, #oam
        ld a, #page
        call PROBE
        .endm

start:
        di
        ld sp, #0xFFFE                  ; the stack in HRAM: usable during a copy
        xor a
        ldh (0xFF), a                   ; IE 0
        ldh (0x40), a                   ; LCD off: OAM open to the processor
; Sources: page 0xC1 byte i = i + 0x10, page 0xC2 byte i = i + 0x40 (0x10 ..
; 0xAF and 0x40 .. 0xDF: never 0xFF, so a blocked read stands out). OAM 0.
        ld hl, #0xC100
1$:     ld a, l
        add a, #0x10
        ld (hl+), a
        ld a, l
        cp #0xA0
        jr nz, 1$
        ld hl, #0xC200
2$:     ld a, l
        add a, #0x40
        ld (hl+), a
        ld a, l
        cp #0xA0
        jr nz, 2$
        ld hl, #0xFE00
3$:     xor a
        ld (hl+), a
        ld a, l
        cp #0xA0
        jr nz, 3$

; Cases 1-4: OAM 0xFE00 read at t0 + 2 (first copy cycle), t0 + 80 and
; t0 + 161 (last copy cycle): 0xFF; 0xFE9F read at t0 + 162, after the copy:
; the last byte of page 0xC1, 0x9F + 0x10 = 0xAF.
        run_probe probe_2, 0xC1, 0, 0xFE00
        expect 1, 0xFF
        run_probe probe_80, 0xC1, 0, 0xFE00
        expect 2, 0xFF
        run_probe probe_161, 0xC1, 0, 0xFE00
        expect 3, 0xFF
        run_probe probe_162, 0xC1, 0, 0xFE9F
        expect 4, 0xAF

; Case 5: all 160 bytes are page 0xC1's.
        ld hl, #0xC100
        call oam_differences
        expect 5, 0

; Case 6: 0xFF46 reads back the last value written.
        ldh a, (0x46)
        expect 6, 0xC1

; Cases 7-8: a copy of page 0xC1 restarted at t0 + 82 (t1) with page 0xC2:
; OAM still blocked at t1 + 161, the new copy's last cycle (0xFF); at t1 + 162
; byte 0 is page 0xC2's, 0x40.
        run_probe restart_161, 0xC1, 0xC2, 0xFE00
        expect 7, 0xFF
        run_probe restart_162, 0xC1, 0xC2, 0xFE00
        expect 8, 0x40

; Case 9: the new copy wrote all 160 bytes: OAM is page 0xC2.
        ld hl, #0xC200
        call oam_differences
        expect 9, 0

; Case 10: 0xFF46 reads the second write's page.
        ldh a, (0x46)
        expect 10, 0xC2

        jp report_pass

        .include "console_report.inc"
