// The LCD timing sequencer: walks one frame's steps (mode, line) and turns the
// instruction cycles into LY, the STAT mode and coincidence bits, the STAT and
// VBlank requests, and the moments a line is finished and a frame shown.
#include "core/lcd_sequencer.h"

#include "core/machine_state.h"
#include "core/platform.h"
#include "core/state_stream.h"
#include "memory/vram_transfer.h"
#include "video/renderer.h"

namespace {

constexpr uint16_t MODE_HBLANK = 0;
constexpr uint16_t MODE_VBLANK = 1;
constexpr uint16_t MODE_OAM = 2;
constexpr uint16_t MODE_TRANSFER = 3;
constexpr uint16_t MODE_END = 9;
constexpr int32_t MODE_LCD_OFF = 5;

constexpr uint16_t OAM_CYCLES = 82;
constexpr uint16_t TRANSFER_CYCLES = 175;
constexpr uint16_t TRANSFER_AND_HBLANK_CYCLES = 377;
constexpr uint16_t VBLANK_LINE_CYCLES = 456;
constexpr int32_t VBLANK_REQUEST_DELAY = 44;
constexpr uint32_t LCD_OFF_FRAME_PASSES = 70224;


}  // namespace

// Three records per visible line, then one per vertical-blank line, then the end marker.
#define VISIBLE_LINE(L) {MODE_OAM, L, 0}, {MODE_TRANSFER, L, 0}, {MODE_HBLANK, L, 0}
#define VISIBLE_LINES_8(L)                                                                       \
    VISIBLE_LINE(L), VISIBLE_LINE(L + 1), VISIBLE_LINE(L + 2), VISIBLE_LINE(L + 3),                \
        VISIBLE_LINE(L + 4), VISIBLE_LINE(L + 5), VISIBLE_LINE(L + 6), VISIBLE_LINE(L + 7)
#define VBLANK_LINE(L) {MODE_VBLANK, L, 0}

const ModeStep ModeTable[MODE_TABLE_SIZE] = {
    VISIBLE_LINES_8(0),   VISIBLE_LINES_8(8),   VISIBLE_LINES_8(16),  VISIBLE_LINES_8(24),
    VISIBLE_LINES_8(32),  VISIBLE_LINES_8(40),  VISIBLE_LINES_8(48),  VISIBLE_LINES_8(56),
    VISIBLE_LINES_8(64),  VISIBLE_LINES_8(72),  VISIBLE_LINES_8(80),  VISIBLE_LINES_8(88),
    VISIBLE_LINES_8(96),  VISIBLE_LINES_8(104), VISIBLE_LINES_8(112), VISIBLE_LINES_8(120),
    VISIBLE_LINES_8(128), VISIBLE_LINES_8(136),
    VBLANK_LINE(144),     VBLANK_LINE(145),     VBLANK_LINE(146),     VBLANK_LINE(147),
    VBLANK_LINE(148),     VBLANK_LINE(149),     VBLANK_LINE(150),     VBLANK_LINE(151),
    VBLANK_LINE(152),     VBLANK_LINE(153),
    {MODE_END, 9, 0},
};

#undef VISIBLE_LINE
#undef VISIBLE_LINES_8
#undef VBLANK_LINE

namespace {

inline uint8_t& Stat() { return Machine.MemoryImage[REG_STAT]; }

inline void SetStatMode(uint8_t mode) { Stat() = uint8_t((Stat() & ~3) | mode); }

inline void RequestStatIf(uint8_t source) {
    if (Stat() & source) RequestInterrupt(INT_LCDSTAT);
}

// LY takes the record's line and is compared with LYC once, as the line begins.
void EnterLine(uint8_t line) {
    Machine.MemoryImage[REG_LY] = line;
    if (line == Machine.MemoryImage[REG_LYC]) {
        Stat() |= STAT_COINCIDENCE;
        RequestStatIf(STAT_LYC_SOURCE);
    } else {
        Stat() &= uint8_t(~STAT_COINCIDENCE);
    }
}

// The display at rest at line 0, the LCD off.
void RestAtLineZero() {
    Machine.TileColumn = -1;
    Machine.TileColumnCycles = 0;
    SetStatMode(MODE_HBLANK);
    Machine.ModeIndex = 0;
    Machine.ModeCycles = 3;
    Machine.ModeDuration = 0;
    Machine.MemoryImage[REG_LY] = 0;
    Machine.ModeType = MODE_LCD_OFF;
}

// While the LCD is off the display rests at line 0 and a VBlank request comes
// every 70224 passes (instructions, not cycles).
void LcdOffPass() {
    RestAtLineZero();
    Machine.LcdOffCounter = (Machine.LcdOffCounter + 1) % LCD_OFF_FRAME_PASSES;
    if (Machine.LcdOffCounter == 0) {
        RequestInterrupt(INT_VBLANK);
        ++Machine.FramesCompleted;  // no frame is shown; the front door tells the host after the run
    }
}

void EnterOamSearch(uint8_t line) {
    Machine.TileColumn = -1;
    Machine.ModeDuration = OAM_CYCLES;
    SetStatMode(MODE_OAM);
    EnterLine(line);
    RequestStatIf(STAT_OAM_SOURCE);
}

// The loop draws background tile columns from the next pass on.
void EnterPixelTransfer() {
    Machine.TileColumn = 0;
    Machine.TileColumnCycles = Machine.StepCycles;
    Machine.ModeDuration = TRANSFER_CYCLES;
    SetStatMode(MODE_TRANSFER);
}

// The line is complete: draw the rest of it, then move one HBlank transfer block.
void EnterHBlank() {
    FinishScanline(Machine.MemoryImage[REG_LY]);
    Machine.TileColumn = -1;
    VramTransferHBlankStep();
    Machine.ModeDuration = uint16_t(TRANSFER_AND_HBLANK_CYCLES - Machine.ModeDuration);
    SetStatMode(MODE_HBLANK);
    RequestStatIf(STAT_HBLANK_SOURCE);
}

// The first vertical-blank line (coming from an HBlank) shows the frame and
// starts the countdown to the VBlank request.
void EnterVBlankLine(uint8_t line) {
    Machine.ModeDuration = VBLANK_LINE_CYCLES;
    EnterLine(line);
    RequestStatIf(STAT_OAM_SOURCE);
    if (Machine.PrevModeType == MODE_HBLANK) {
        FinishScanline(143);
        ++Machine.FramesCompleted;
        // Only the picture is handed over here; the host's frame-end work
        // (pacing, sound, saves) waits until the run returns.
        if (Platform.PresentFrame) Platform.PresentFrame(Machine.MainWindow.load(std::memory_order_relaxed));
        Machine.VBlankDelay = VBLANK_REQUEST_DELAY;
    }
    Machine.TileColumn = -1;
    SetStatMode(MODE_VBLANK);
    RequestStatIf(STAT_VBLANK_SOURCE);
}

void TakeStep() {
    // Only the overshoot modulo 4 is carried into the new step.
    Machine.ModeCycles = uint16_t((Machine.ModeCycles - Machine.ModeDuration) % 4);
    Machine.PrevModeType = Machine.ModeType;
    ++Machine.ModeIndex;
    Machine.ModeType = ModeTable[Machine.ModeIndex].Mode;
    if (Machine.ModeType == MODE_END) {
        Machine.ModeType = MODE_OAM;
        Machine.ModeIndex = 0;
    }
    uint8_t line = ModeTable[Machine.ModeIndex].Line;
    switch (Machine.ModeType) {
    case MODE_OAM: EnterOamSearch(line); break;
    case MODE_TRANSFER: EnterPixelTransfer(); break;
    case MODE_HBLANK: EnterHBlank(); break;
    case MODE_VBLANK: EnterVBlankLine(line); break;
    default: break;
    }
}

}  // namespace

void LcdSequencerPass() {
    if (!(Machine.MemoryImage[REG_LCDC] & 0x80)) {
        LcdOffPass();
        return;
    }
    if (Machine.ModeCycles < Machine.ModeDuration) return;
    TakeStep();
}

void WalkLcdState(StateStream& s) {
    Walk(s, Machine.ModeIndex);
    Walk(s, Machine.ModeType);
    Walk(s, Machine.PrevModeType);
    Walk(s, Machine.ModeCycles);
    Walk(s, Machine.ModeDuration);
    Walk(s, Machine.LcdOffCounter);
    Walk(s, Machine.TileColumn);
    Walk(s, Machine.TileColumnCycles);
}

void ResetLcdSequencer() {
    Machine.PrevModeType = MODE_VBLANK;
    Machine.ModeDuration = 1;
    Machine.ModeCycles = 3;
    Machine.ModeIndex = 0;
    Machine.ModeType = MODE_OAM;
    Machine.LcdOffCounter = 0;
    Machine.TileColumn = -1;
    Machine.TileColumnCycles = 0;
    Machine.VBlankDelay = VBLANK_DELAY_IDLE;
}

void WalkVBlankCountdownState(StateStream& s) { Walk(s, Machine.VBlankDelay); }
