; Zolvo demo cartridge: a scrolling landscape with a status bar, a few
; sprites and a player to steer, for colour and monochrome machines alike.
;
;   arrows  move the player (it faces the way it walks)
;   A       jump; every jump scores a point
;   B       next colour scheme (background palettes and the player's colours)
;   Start   stop / restart the scrolling world
;   Select  next player character
;
; A tune plays from the first frame on, in a loop, on all four sound
; channels, and every jump makes a rising sweep on channel 1 (see "Music").
;
; The best score is kept in battery RAM at 0xA000 behind a signature.
; Every change of the player's state is reported over the serial port as a
; text line, e.g. "X=50 Y=60 S=0000 B=0012 P=0 C=0 R=1", all numbers in hex
; (S and B are decimal digits kept as BCD), which makes the demo checkable
; from outside.
;
; Layout: bank 0 holds the start-up code, the frame loop, the helpers and
; the music (music.inc); bank 1 the graphics and the routine that loads
; them; bank 2 the palettes and the water animation frames, which HBlank
; transfers read from there (bank 2 stays selected while the demo runs);
; bank 3 the banner texts.

        .area _HEADER (ABS)

; ---------------------------------------------------------------------------
; I/O registers, as offsets for ldh

rP1     = 0x00
rSB     = 0x01
rSC     = 0x02
rIF     = 0x0F
rLCDC   = 0x40
rSCY    = 0x42
rSCX    = 0x43
rDMA    = 0x46
rBGP    = 0x47
rOBP0   = 0x48
rOBP1   = 0x49
rWY     = 0x4A
rWX     = 0x4B
rVBK    = 0x4F
rHDMA1  = 0x51
rHDMA2  = 0x52
rHDMA3  = 0x53
rHDMA4  = 0x54
rHDMA5  = 0x55
rBCPS   = 0x68
rBCPD   = 0x69
rOCPS   = 0x6A
rOCPD   = 0x6B
rIE     = 0xFF

; The OAM DMA routine's place in high RAM (see dma_routine).
HRAM_DMA = 0xFF80

; Sound registers
rNR10   = 0x10
rNR11   = 0x11
rNR12   = 0x12
rNR13   = 0x13
rNR14   = 0x14
rNR21   = 0x16
rNR22   = 0x17
rNR23   = 0x18
rNR24   = 0x19
rNR30   = 0x1A
rNR31   = 0x1B
rNR32   = 0x1C
rNR33   = 0x1D
rNR34   = 0x1E
rNR41   = 0x20
rNR42   = 0x21
rNR43   = 0x22
rNR44   = 0x23
rNR50   = 0x24
rNR51   = 0x25
rNR52   = 0x26
WAVE_RAM = 0x30                 ; 0xFF30-0xFF3F

; Cartridge (MBC5) registers
MBC_RAM_ENABLE  = 0x0000
MBC_ROM_BANK    = 0x2000
MBC_ROM_BANK_HI = 0x3000
MBC_RAM_BANK    = 0x4000

; Battery RAM layout: signature "ZLV1", best score (BCD, low byte first),
; check byte = low ^ high ^ SAVE_CHECK_SEED.
SAVE_SIGNATURE  = 0xA000
SAVE_BEST_LO    = 0xA004
SAVE_BEST_HI    = 0xA005
SAVE_CHECK      = 0xA006
SAVE_CHECK_SEED = 0x5A

; LCD on, window map 0x9C00, window on, tiles at 0x8000, background map
; 0x9800, 8x16 objects, objects on, background on.
LCDC_RUN = 0xF7

STATUS_WY = 128                 ; the status bar covers the last 16 lines
STATUS_WX = 7

GROUND_Y = 96                   ; OAM Y of the player standing on the grass
TOP_Y    = 32
LEFT_X   = 8
RIGHT_X  = 160
JUMP_LEN = 24

OBJ_PLAYER  = 0x40              ; tile pairs: character * 4, +2 when jumping
OBJ_BIRD    = 0x4C              ; +2 wings down
OBJ_SUN     = 0x50
OBJ_STAR    = 0x52              ; +2 twinkling

ATTR_XFLIP  = 0x20
ATTR_YFLIP  = 0x40
ATTR_OBP1   = 0x10              ; object palette 1 on the monochrome machine

WINDOW_MAP  = 0x9C00
WATER_TILE  = 0x8070            ; tiles 7 and 8

; ---------------------------------------------------------------------------
; Work RAM

shadow_oam      = 0xC000        ; copied to OAM every frame (page 0xC0)

is_colour       = 0xC100        ; 1 on the colour machine
frame_count     = 0xC101
vblank_flag     = 0xC102        ; set by the VBlank interrupt
keys            = 0xC103        ; held: 7 down 6 up 5 left 4 right 3 start 2 select 1 B 0 A
pressed         = 0xC104        ; went down this frame, same layout
player_base_y   = 0xC105        ; Y when not jumping
facing_left     = 0xC106
jump_step       = 0xC107        ; 0 on the ground, else 1..JUMP_LEN
palette_dirty   = 0xC108
bird_a_x        = 0xC109
bird_b_x        = 0xC10A
save_found      = 0xC10B
scroll_x        = 0xC10C

; The reported state: these nine bytes, in this order, form the serial line.
state           = 0xC110
player_x        = 0xC110
player_y        = 0xC111
score_lo        = 0xC112
score_hi        = 0xC113
best_lo         = 0xC114
best_hi         = 0xC115
scheme          = 0xC116
character       = 0xC117
scroll_running  = 0xC118
STATE_LEN       = 9
reported        = 0xC120        ; the state as last sent

; Music. Each channel's record: frames left of its event, then the address
; of its next event.
music_on        = 0xC130        ; 0 until the sound unit is set up
in_logic        = 0xC131        ; 1 while the frame's game logic runs
jump_sound_due  = 0xC132        ; set by a jump, taken by the next tick
jump_sound_left = 0xC133        ; frames channel 1 still belongs to the jump
music_lead      = 0xC134
music_arp       = 0xC137
music_bass      = 0xC13A
music_drums     = 0xC13D

; ---------------------------------------------------------------------------
; Interrupt vectors. Every source gets a RETI so that a stray request
; cannot run into other code; only VBlank is enabled.

        .org 0x40
        jp vblank_interrupt
        .org 0x48
        reti
        .org 0x50
        reti
        .org 0x58
        reti
        .org 0x60
        reti

        .org 0x100
        nop
        jp start

        .org 0x150

; A holds 0x11 on the colour machine and 0x01 on the monochrome one.
start:
        di
        ld sp, #0xE000
        ld d, a
        xor a
        ldh (rLCDC), a          ; LCD off while VRAM is filled
        ldh (rIE), a
        ldh (rIF), a

        ld hl, #0xC000          ; clear the work RAM the demo uses
        ld bc, #0x0200
        xor a
        call fill
        ld hl, #dma_routine     ; the OAM DMA routine goes to high RAM
        ld de, #HRAM_DMA
        ld bc, #dma_routine_end - dma_routine
        call copy
        ld a, d
        cp #0x11
        ld a, #0
        jr nz, 1$
        inc a
1$:     ld (is_colour), a

        ld a, #0x0A             ; external RAM on, RAM bank 0
        ld (MBC_RAM_ENABLE), a
        xor a
        ld (MBC_RAM_BANK), a
        ld (MBC_ROM_BANK_HI), a
        ld a, #1
        ld (MBC_ROM_BANK), a
        call load_graphics      ; runs in bank 1

        ld a, #3
        ld (MBC_ROM_BANK), a
        call send_banner        ; texts in bank 3
        ld a, #2                ; bank 2 stays in for the palettes and
        ld (MBC_ROM_BANK), a    ; the water frames

        ld hl, #window_text
        ld de, #WINDOW_MAP
        ld bc, #20
        call copy
        ld de, #WINDOW_MAP + 32
        ld bc, #20
        call copy

        call load_best
        call init_objects_palettes
        ld a, #1
        ld (palette_dirty), a
        call update_palettes
        call init_state
        call build_oam
        ld a, #>shadow_oam
        call HRAM_DMA
        call draw_status
        call report_state

        xor a
        ldh (rSCY), a
        ldh (rSCX), a
        ld a, #STATUS_WY
        ldh (rWY), a
        ld a, #STATUS_WX
        ldh (rWX), a
        ld a, #LCDC_RUN
        ldh (rLCDC), a

        xor a                   ; drop the requests pending since power-on
        ldh (rIF), a
        ld a, #0x01
        ldh (rIE), a
        ei
        nop

main_loop:
        halt
        nop
        ld a, (vblank_flag)
        or a
        jr z, main_loop
        xor a
        ld (vblank_flag), a
        call frame
        jr main_loop

; Wakes the frame loop. It also keeps the music's tempo when the game logic
; outlasts a frame (a serial report takes several frames on the hardware):
; a VBlank that comes while the logic runs plays its tick here. Every other
; VBlank's tick is played by the frame itself after the picture work, so
; that the picture work still starts at once in the blank and ends long
; before line 0 is drawn.
vblank_interrupt:
        push af
        ld a, #1
        ld (vblank_flag), a
        ld a, (in_logic)
        or a
        jr nz, 1$
        pop af
        reti
1$:     push bc
        push de
        push hl
        call music_tick
        pop hl
        pop de
        pop bc
        pop af
        reti

; ---------------------------------------------------------------------------
; One frame, run at the start of vertical blank: first what the picture
; shows (objects, scroll, status bar, palettes, animation), then the music's
; tick (sound registers only, so it cannot change the picture), then the
; input and the game logic for the next frame.

frame:
        ld a, #>shadow_oam
        call HRAM_DMA
        ld a, (scroll_x)
        ldh (rSCX), a
        call draw_status
        call update_palettes
        call glow_sun
        call animate_water
        call music_tick

        ld a, #1
        ld (in_logic), a
        call read_joypad
        call handle_buttons
        call move_player
        call move_world
        call build_oam
        call report_state
        xor a
        ld (in_logic), a
        ld hl, #frame_count
        inc (hl)
        ret

; ---------------------------------------------------------------------------
; Start-up state

init_state:
        ld a, #0x50
        ld (player_x), a
        ld a, #GROUND_Y
        ld (player_base_y), a
        ld (player_y), a
        ld a, #1
        ld (scroll_running), a
        ld a, #0xB0
        ld (bird_a_x), a
        ld a, #0x30
        ld (bird_b_x), a
        ld a, #0xFF             ; nothing reported yet
        ld (reported), a
        ret

; Object palettes: all eight on the colour machine, OBP0/OBP1 on the
; monochrome one.
init_objects_palettes:
        ld a, (is_colour)
        or a
        jr z, 1$
        ld a, #0x80
        ldh (rOCPS), a
        ld hl, #obj_palettes
        ld b, #64
2$:     ld a, (hl+)
        ldh (rOCPD), a
        dec b
        jr nz, 2$
        ret
1$:     ld a, #0xE4
        ldh (rOBP0), a
        ld a, #0x90
        ldh (rOBP1), a
        ret

; ---------------------------------------------------------------------------
; Battery RAM

load_best:
        ld hl, #SAVE_SIGNATURE
        ld de, #save_signature
        ld b, #4
1$:     ld a, (de)
        cp (hl)
        jr nz, new_save
        inc hl
        inc de
        dec b
        jr nz, 1$
        ld a, (SAVE_BEST_LO)
        ld b, a
        ld a, (SAVE_BEST_HI)
        ld c, a
        xor b
        xor #SAVE_CHECK_SEED
        ld hl, #SAVE_CHECK
        cp (hl)
        jr nz, new_save
        ld a, b
        ld (best_lo), a
        ld a, c
        ld (best_hi), a
        ld a, #1
        ld (save_found), a
        ld hl, #text_save_found
        jp send_string

new_save:
        ld hl, #save_signature
        ld de, #SAVE_SIGNATURE
        ld bc, #4
        call copy
        xor a
        ld (best_lo), a
        ld (best_hi), a
        call store_best
        ld hl, #text_save_new
        jp send_string

store_best:
        ld a, (best_lo)
        ld (SAVE_BEST_LO), a
        ld b, a
        ld a, (best_hi)
        ld (SAVE_BEST_HI), a
        xor b
        xor #SAVE_CHECK_SEED
        ld (SAVE_CHECK), a
        ret

save_signature:
        .ascii "ZLV1"

; ---------------------------------------------------------------------------
; Input

; keys = buttons held (1 = held), pressed = buttons that went down now.
read_joypad:
        ld a, #0x20             ; direction keys
        ldh (rP1), a
        ldh a, (rP1)
        cpl
        and #0x0F
        swap a
        ld b, a
        ld a, #0x10             ; buttons
        ldh (rP1), a
        ldh a, (rP1)
        cpl
        and #0x0F
        or b
        ld b, a
        ld a, #0x30
        ldh (rP1), a
        ld a, (keys)
        cpl
        and b
        ld (pressed), a
        ld a, b
        ld (keys), a
        ret

handle_buttons:
        ld a, (pressed)
        bit 0, a
        call nz, start_jump
        ld a, (pressed)
        bit 1, a
        call nz, next_scheme
        ld a, (pressed)
        bit 2, a
        call nz, next_character
        ld a, (pressed)
        bit 3, a
        call nz, toggle_scroll
        ret

; A jump scores a point and asks for the jump sound; a new best score goes
; to battery RAM at once.
start_jump:
        ld a, (jump_step)
        or a
        ret nz
        inc a
        ld (jump_step), a
        ld (jump_sound_due), a
        ld a, (score_lo)
        add a, #1
        daa
        ld (score_lo), a
        ld a, (score_hi)
        adc a, #0
        daa
        ld (score_hi), a
        ; new best when score > best (high bytes first)
        ld hl, #best_hi
        ld a, (score_hi)
        cp (hl)
        ret c
        jr nz, 1$
        ld hl, #best_lo
        ld a, (score_lo)
        cp (hl)
        ret c
        ret z
1$:     ld a, (score_lo)
        ld (best_lo), a
        ld a, (score_hi)
        ld (best_hi), a
        jp store_best

next_scheme:
        ld a, (scheme)
        inc a
        and #3
        ld (scheme), a
        ld a, #1
        ld (palette_dirty), a
        ret

next_character:
        ld a, (character)
        inc a
        cp #3
        jr c, 1$
        xor a
1$:     ld (character), a
        ret

toggle_scroll:
        ld a, (scroll_running)
        xor #1
        ld (scroll_running), a
        ret

; ---------------------------------------------------------------------------
; Movement

move_player:
        ld a, (keys)
        ld b, a
        bit 4, b                ; right
        jr z, 1$
        ld a, (player_x)
        cp #RIGHT_X
        jr nc, 1$
        inc a
        ld (player_x), a
        xor a
        ld (facing_left), a
1$:     bit 5, b                ; left
        jr z, 2$
        ld a, (player_x)
        cp #LEFT_X + 1
        jr c, 2$
        dec a
        ld (player_x), a
        ld a, #1
        ld (facing_left), a
2$:     bit 6, b                ; up
        jr z, 3$
        ld a, (player_base_y)
        cp #TOP_Y + 1
        jr c, 3$
        dec a
        ld (player_base_y), a
3$:     bit 7, b                ; down
        jr z, 4$
        ld a, (player_base_y)
        cp #GROUND_Y
        jr nc, 4$
        inc a
        ld (player_base_y), a
4$:     ld c, #0                ; height above the base
        ld a, (jump_step)
        or a
        jr z, 6$
        ld e, a
        ld d, #0
        ld hl, #jump_heights - 1
        add hl, de
        ld c, (hl)
        inc a
        cp #JUMP_LEN + 1
        jr c, 5$
        xor a
5$:     ld (jump_step), a
6$:     ld a, (player_base_y)
        sub c
        ld (player_y), a
        ret

jump_heights:
        .db 4, 7, 10, 13, 15, 18, 19, 21, 22, 23, 24, 24
        .db 24, 24, 23, 22, 21, 19, 18, 15, 13, 10, 7, 4

; The scroll and the birds move only while the world runs.
move_world:
        ld a, (scroll_running)
        or a
        ret z
        ld hl, #scroll_x
        inc (hl)
        ld hl, #bird_a_x
        dec (hl)
        ld a, (frame_count)
        and #1
        ret nz
        ld hl, #bird_b_x
        dec (hl)
        ret

; ---------------------------------------------------------------------------
; Objects: 0 player, 1-2 bird A, 3-4 bird B (each a half and its mirror
; image), 5-6 the sun, 7-8 falling stars (the second one upside down).

build_oam:
        ld hl, #shadow_oam
        ; player
        ld a, (player_y)
        ld (hl+), a
        ld a, (player_x)
        ld (hl+), a
        ld a, (character)
        add a, a
        add a, a
        add a, #OBJ_PLAYER
        ld b, a
        ld a, (jump_step)
        or a
        ld a, b
        jr z, 1$
        add a, #2
1$:     ld (hl+), a
        ld a, (scheme)          ; colour: palette = scheme;
        ld b, a                 ; monochrome: OBP1 for odd schemes
        and #1
        swap a
        or b
        ld b, a
        ld a, (facing_left)
        or a
        ld a, b
        jr z, 2$
        or #ATTR_XFLIP
2$:     ld (hl+), a
        ; bird A: palette 4, wings flap every 8 frames
        ld a, (frame_count)
        and #8
        srl a
        srl a
        add a, #OBJ_BIRD
        ld d, a
        ld a, (frame_count)
        rrca
        rrca
        rrca
        and #7
        ld e, a
        push de
        ld a, (bird_a_x)
        ld b, a
        ld a, #48
        ld c, #4
        call put_bird
        pop de
        ; bird B: palette 5 (OBP1), the other wing phase, the other bob
        ld a, d
        xor #2
        ld d, a
        ld a, e
        xor #4
        ld e, a
        ld a, (bird_b_x)
        ld b, a
        ld a, #64
        ld c, #5 | ATTR_OBP1
        call put_bird
        ; sun
        ld a, #24
        ld (hl+), a
        ld a, #128
        ld (hl+), a
        ld a, #OBJ_SUN
        ld (hl+), a
        ld a, #6
        ld (hl+), a
        ld a, #24
        ld (hl+), a
        ld a, #136
        ld (hl+), a
        ld a, #OBJ_SUN
        ld (hl+), a
        ld a, #6 | ATTR_XFLIP
        ld (hl+), a
        ; stars, twinkling in turn every 16 frames
        ld a, (frame_count)
        and #16
        srl a
        srl a
        srl a
        ld d, a                 ; 0 or 2
        ld a, #40
        ld (hl+), a
        ld a, #48
        ld (hl+), a
        ld a, #OBJ_STAR
        add a, d
        ld (hl+), a
        ld a, #7
        ld (hl+), a
        ld a, #56
        ld (hl+), a
        ld a, #112
        ld (hl+), a
        ld a, d
        xor #2
        add a, #OBJ_STAR
        ld (hl+), a
        ld a, #7 | ATTR_YFLIP | ATTR_OBP1
        ld (hl+), a
        ret

; hl -> two OAM entries; a = base Y, b = X, c = attributes, d = tile,
; e = bob phase 0..7.
put_bird:
        push hl
        push af
        ld hl, #bird_bob
        ld a, e
        add a, l
        ld l, a
        jr nc, 1$
        inc h
1$:     pop af
        add a, (hl)
        pop hl
        ld (hl+), a             ; left half
        push af
        ld a, b
        ld (hl+), a
        ld a, d
        ld (hl+), a
        ld a, c
        ld (hl+), a
        pop af
        ld (hl+), a             ; right half, mirrored
        ld a, b
        add a, #8
        ld (hl+), a
        ld a, d
        ld (hl+), a
        ld a, c
        or #ATTR_XFLIP
        ld (hl+), a
        ret

bird_bob:
        .db 0, 1, 2, 3, 3, 2, 1, 0

; ---------------------------------------------------------------------------
; Picture updates

; Status bar: the two scores and the scheme, character and pause marks.
draw_status:
        ld hl, #WINDOW_MAP + 6
        ld a, (score_hi)
        call put_bcd
        ld a, (score_lo)
        call put_bcd
        ld hl, #WINDOW_MAP + 16
        ld a, (best_hi)
        call put_bcd
        ld a, (best_lo)
        call put_bcd
        ld hl, #WINDOW_MAP + 32 + 4
        ld a, (scheme)
        add a, #CH_D0
        ld (hl), a
        ld hl, #WINDOW_MAP + 32 + 11
        ld a, (character)
        add a, #CH_D0
        ld (hl), a
        ld hl, #WINDOW_MAP + 32 + 14
        ld de, #text_pause
        ld a, (scroll_running)
        or a
        jr z, 1$
        ld de, #text_blank
1$:     ld b, #5
2$:     ld a, (de)
        ld (hl+), a
        inc de
        dec b
        jr nz, 2$
        ret

; Two BCD digits of a at hl, hl advanced.
put_bcd:
        ld b, a
        swap a
        and #0x0F
        add a, #CH_D0
        ld (hl+), a
        ld a, b
        and #0x0F
        add a, #CH_D0
        ld (hl+), a
        ret

; Background palettes of the current scheme, when it changed.
update_palettes:
        ld a, (palette_dirty)
        or a
        ret z
        xor a
        ld (palette_dirty), a
        ld a, (is_colour)
        or a
        jr z, 2$
        ld a, (scheme)          ; 64 bytes per scheme
        swap a
        add a, a
        add a, a
        ld e, a
        ld d, #0
        ld hl, #scheme_palettes
        add hl, de
        ld a, #0x80
        ldh (rBCPS), a
        ld b, #64
1$:     ld a, (hl+)
        ldh (rBCPD), a
        dec b
        jr nz, 1$
        ret
2$:     ld a, (scheme)
        ld e, a
        ld d, #0
        ld hl, #mono_schemes
        add hl, de
        ld a, (hl)
        ldh (rBGP), a
        ret

; Monochrome shades per scheme: normal, darker, inverted, faded.
mono_schemes:
        .db 0xE4, 0xE5, 0x1B, 0x90

; The sun's colour 1 steps through four glows, every 16 frames (colour only).
glow_sun:
        ld a, (is_colour)
        or a
        ret z
        ld a, (frame_count)
        and #0x0F
        ret nz
        ld a, #0x80 | (6 * 8 + 2)
        ldh (rOCPS), a
        ld a, (frame_count)
        swap a
        and #3
        add a, a
        ld e, a
        ld d, #0
        ld hl, #sun_glow
        add hl, de
        ld a, (hl+)
        ldh (rOCPD), a
        ld a, (hl)
        ldh (rOCPD), a
        ret

; Every 8 frames the next water frame goes into tiles 7 and 8: by an HBlank
; transfer of two blocks on the colour machine (it lands during the first
; two lines, long before the water is drawn), by copying on the monochrome one.
animate_water:
        ld a, (frame_count)
        and #7
        ret nz
        ld a, (frame_count)     ; frame (count / 8) & 3, 32 bytes each
        and #0x18
        add a, a
        add a, a
        ld e, a
        ld d, #0
        ld hl, #water_frames
        add hl, de
        ld a, (is_colour)
        or a
        jr z, 1$
        ld a, h
        ldh (rHDMA1), a
        ld a, l
        ldh (rHDMA2), a
        ld a, #>WATER_TILE
        ldh (rHDMA3), a
        ld a, #<WATER_TILE
        ldh (rHDMA4), a
        ld a, #0x81             ; HBlank transfer, 2 blocks of 16 bytes
        ldh (rHDMA5), a
        ret
1$:     ld de, #WATER_TILE
        ld bc, #32
        jp copy

; ---------------------------------------------------------------------------
; Serial reports

; Sends the state line when anything in it changed since the last one.
report_state:
        ld hl, #state
        ld de, #reported
        ld b, #STATE_LEN
        ld c, #0                ; becomes 1 when something changed
1$:     ld a, (de)
        cp (hl)
        jr z, 2$
        ld a, (hl)
        ld (de), a
        ld c, #1
2$:     inc hl
        inc de
        dec b
        jr nz, 1$
        ld a, c
        or a
        ret z
        ld a, #'X
        call send_label
        ld a, (player_x)
        call send_hex
        ld a, #'Y
        call send_label_spaced
        ld a, (player_y)
        call send_hex
        ld a, #'S
        call send_label_spaced
        ld a, (score_hi)
        call send_hex
        ld a, (score_lo)
        call send_hex
        ld a, #'B
        call send_label_spaced
        ld a, (best_hi)
        call send_hex
        ld a, (best_lo)
        call send_hex
        ld a, #'P
        call send_label_spaced
        ld a, (scheme)
        call send_digit
        ld a, #'C
        call send_label_spaced
        ld a, (character)
        call send_digit
        ld a, #'R
        call send_label_spaced
        ld a, (scroll_running)
        call send_digit
        ld a, #10
        jp send_byte

; " L=" / "L=" for the letter in a.
send_label_spaced:
        push af
        ld a, #0x20
        call send_byte
        pop af
send_label:
        call send_byte
        ld a, #'=
        jp send_byte

send_hex:
        push af
        swap a
        call send_digit
        pop af
send_digit:
        and #0x0F
        cp #10
        jr c, 1$
        add a, #7               ; 'A' - '0' - 10
1$:     add a, #'0
        ; fall through
; Sends a over the serial port and waits until the byte has gone out.
send_byte:
        ldh (rSB), a
        ld a, #0x81
        ldh (rSC), a
1$:     ldh a, (rSC)
        bit 7, a
        jr nz, 1$
        ret

; Sends the zero-terminated text at hl.
send_string:
        ld a, (hl+)
        or a
        ret z
        call send_byte
        jr send_string

text_save_found:
        .asciz "SAVE FOUND\n"
text_save_new:
        .asciz "SAVE NEW\n"

; ---------------------------------------------------------------------------
; Memory helpers

; Copies bc bytes from hl to de; hl and de end past the copied bytes.
; Starts OAM DMA from page A and waits for it in high RAM: while the copy
; runs, the processor may use nothing else, the stack included. Copied to
; HRAM_DMA at the start; 40 rounds of DEC A and JR NZ outlast the 160
; machine cycles of the copy.
dma_routine:
        ldh (rDMA), a
        ld a, #40
1$:     dec a
        jr nz, 1$
        ret
dma_routine_end:

copy:
        ld a, b
        or c
        ret z
1$:     ld a, (hl+)
        ld (de), a
        inc de
        dec bc
        ld a, b
        or c
        jr nz, 1$
        ret

; Fills bc bytes at hl with a.
fill:
        ld e, a
        ld a, b
        or c
        ret z
1$:     ld a, e
        ld (hl+), a
        dec bc
        ld a, b
        or c
        jr nz, 1$
        ret

; Status bar texts (20 tiles each); the numbers are filled in every frame.
window_text:
        .db CH_S, CH_C, CH_O, CH_R, CH_E, CH_SP, CH_D0, CH_D0, CH_D0, CH_D0
        .db CH_SP, CH_B, CH_E, CH_S, CH_T, CH_SP, CH_D0, CH_D0, CH_D0, CH_D0
        .db CH_P, CH_A, CH_L, CH_SP, CH_D0, CH_SP, CH_SP, CH_C, CH_H, CH_R
        .db CH_SP, CH_D0, CH_SP, CH_SP, CH_SP, CH_SP, CH_SP, CH_SP, CH_SP, CH_SP
text_pause:
        .db CH_P, CH_A, CH_U, CH_S, CH_E
text_blank:
        .db CH_SP, CH_SP, CH_SP, CH_SP, CH_SP

        .include "music.inc"

; ---------------------------------------------------------------------------
; Bank 1: loads the tiles and maps into VRAM (LCD off).

        .area _CODE_1

load_graphics:
        ld hl, #0x8000          ; clear all tile data and both maps
        ld bc, #0x1800
        xor a
        call fill
        ld hl, #0x9C00          ; the window map is all status bar
        ld bc, #0x0400
        ld a, #CH_SP
        call fill
        ld hl, #bg_tiles
        ld de, #0x8000
        ld bc, #bg_tiles_end - bg_tiles
        call copy
        ld hl, #bar_tile
        ld de, #0x8000 + CH_SP * 16
        ld bc, #16
        call copy
        ld hl, #font_tiles
        ld de, #0x8000 + CH_D0 * 16
        ld bc, #font_tiles_end - font_tiles
        call copy
        ld hl, #obj_tiles
        ld de, #0x8000 + OBJ_PLAYER * 16
        ld bc, #obj_tiles_end - obj_tiles
        call copy
        ld hl, #0x9800
        ld bc, #0x0400
        xor a
        call fill
        ld hl, #bg_map
        ld de, #0x9800
        ld bc, #32 * 16
        call copy
        ld a, (is_colour)       ; attributes live in VRAM bank 1, which
        or a                    ; only the colour machine has
        ret z
        ld a, #1
        ldh (rVBK), a
        ld hl, #0x9800
        ld bc, #0x0800
        ld a, #7                ; status bar palette everywhere else
        call fill
        ld hl, #bg_attributes
        ld de, #0x9800
        ld bc, #32 * 16
        call copy
        xor a
        ldh (rVBK), a
        ret

; ---------------------------------------------------------------------------
; Bank 3: texts sent once at start.

        .area _CODE_3

send_banner:
        ld hl, #text_banner
        call send_string
        ld hl, #text_colour
        ld a, (is_colour)
        or a
        jr nz, 1$
        ld hl, #text_mono
1$:     jp send_string

text_banner:
        .asciz "ZOLVO DEMO "
text_colour:
        .asciz "COLOUR\n"
text_mono:
        .asciz "MONO\n"

        .include "graphics.inc"
