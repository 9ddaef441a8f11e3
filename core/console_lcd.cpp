// The console model's LCD timing: lines of 456 dots; on lines 0-143 mode 2
// (the object search) for 80, mode 3 (drawing) for 172 or more by the
// documented penalties, mode 0 for the rest; lines 144-153 mode 1. LY on line
// 153 reads 153 only for its first machine cycle, then 0. LYC is compared
// whenever LY or LYC changes. The STAT interrupt is one line, the OR of the
// enabled sources, and only its rising edge requests the interrupt. VBlank is
// requested as line 144 begins, where the mode-2 source pulses too. With the
// LCD off, LY and the mode read 0 and nothing is requested; switching it on
// starts line 0 at once, its first 80 dots in mode 0, and the frame it begins
// is not shown. The picture is drawn by the console renderer
// (video/console_renderer.h) at the moments it needs.
#include <algorithm>

#include "core/lcd_sequencer.h"
#include "core/machine_state.h"
#include "core/platform.h"
#include "core/state_stream.h"
#include "memory/vram_transfer.h"
#include "video/console_renderer.h"
#include "video/lcd_bits.h"

namespace {

constexpr uint16_t LINE_DOTS = 456;
constexpr uint16_t OAM_SEARCH_DOTS = 80;
constexpr uint16_t MODE3_MINIMUM = 172;
constexpr uint8_t VBLANK_FIRST_LINE = 144;
constexpr uint8_t LAST_LINE = 153;
constexpr uint16_t LINE153_LY_DOTS = 4;  // LY reads 153 for the first machine cycle only
constexpr uint32_t LCD_OFF_FRAME_DOTS = 70224;
constexpr int32_t MODE_LCD_OFF = 5;  // ModeType while off, as the Zolvo sequencer keeps it

// What the next event of the line is.
enum LcdEvent : uint8_t {
    EVENT_DRAWING,   // mode 3 begins
    EVENT_HBLANK,    // mode 0 begins
    EVENT_LY_ZERO,   // line 153: LY turns 0
    EVENT_LINE_END,  // the next line begins
};



inline uint8_t* Io() { return Machine.MemoryImage; }
inline uint8_t Mode() { return Io()[REG_STAT] & 3; }

// The STAT line's level for the sources that `enables` (STAT bits 3-6)
// select, with `oamPulse` the mode-2 source's pulse at line 144.
bool StatLevel(uint8_t enables, bool oamPulse) {
    uint8_t stat = Io()[REG_STAT];
    uint8_t mode = stat & 3;
    return ((enables & STAT_LYC_SOURCE) && (stat & STAT_COINCIDENCE)) ||
           ((enables & STAT_HBLANK_SOURCE) && mode == 0) || ((enables & STAT_VBLANK_SOURCE) && mode == 1) ||
           ((enables & STAT_OAM_SOURCE) && (mode == 2 || oamPulse));
}

// Sets the line's level; a rise requests the STAT interrupt.
void SetStatLine(bool level) {
    if (level && !Machine.StatLine) Io()[REG_IF] |= INT_LCDSTAT;
    Machine.StatLine = level;
}

void UpdateStatLine(bool oamPulse = false) { SetStatLine(StatLevel(Io()[REG_STAT], oamPulse)); }

void CompareLyc() {
    if (Io()[REG_LY] == Io()[REG_LYC]) Io()[REG_STAT] |= STAT_COINCIDENCE;
    else Io()[REG_STAT] &= uint8_t(~STAT_COINCIDENCE);
}

void SetMode(uint8_t mode) {
    Io()[REG_STAT] = uint8_t((Io()[REG_STAT] & ~3) | mode);
    Machine.ModeType = mode;
}

void ScheduleEvent(LcdEvent event, uint16_t dot) {
    Machine.LcdEvent = event;
    Machine.LcdEventDot = dot;
}

// Mode 3's length: 172 dots, the fine scroll's SCX mod 8, 6 for a window that
// starts on the line, and for each object drawn on the line, left to right, 6
// plus what is left of the background or window tile it starts in beyond 2
// pixels, unless an earlier object paid for that tile; an object at OAM X 0
// costs 11.
uint16_t Mode3Length() {
    const uint8_t* io = Io();
    unsigned scx = io[REG_SCX];
    uint16_t length = uint16_t(MODE3_MINIMUM + (scx & 7));
    int windowX = ConsoleWindowStartX();
    if (windowX >= 0) length += 6;
    if (!(io[REG_LCDC] & LCDC_OBJ_ON)) return length;
    int count = ConsoleLineObjectCount();
    uint8_t xs[10];
    for (int i = 0; i < count && i < 10; ++i) xs[i] = ConsoleLineObjectX(i);
    std::stable_sort(xs, xs + std::min(count, 10));
    int paidTile = INT32_MIN;
    for (int i = 0; i < count && i < 10; ++i) {
        unsigned x = xs[i];
        if (x >= 168) continue;
        if (x == 0) {
            length += 11;
            continue;
        }
        int pixel = int(x) - 8;
        bool inWindow = windowX >= 0 && pixel >= windowX;
        int origin = inWindow ? windowX : -int(scx & 7) - int(scx & ~7u);
        int offset = pixel - origin;
        int tile = (inWindow ? 0x10000 : 0) + (offset >> 3);
        if (tile != paidTile) {
            int right = 7 - (offset & 7);
            length += uint16_t(std::max(0, right - 2));
            paidTile = tile;
        }
        length += 6;
    }
    return length;
}

// The pixel being drawn at the line's dot: mode 3's overhead comes before
// its 160 pixels.
int PixelNow() {
    int pixel = int(Machine.LineDot) - OAM_SEARCH_DOTS - (int(Machine.Mode3Length) - 160);
    return std::clamp(pixel, 0, 160);
}

void BeginLine(uint8_t line) {
    Io()[REG_LY] = line;
    CompareLyc();
    if (line < VBLANK_FIRST_LINE) {
        if (line == 0) ConsoleFrameStarts();
        if (Machine.LcdFirstLine) {
            SetMode(0);  // no object search on the line the LCD went on
        } else {
            SetMode(2);
        }
        ConsoleLineStarts(line);
        ScheduleEvent(EVENT_DRAWING, OAM_SEARCH_DOTS);
        UpdateStatLine();
        return;
    }
    if (line == VBLANK_FIRST_LINE) {
        SetMode(1);
        Io()[REG_IF] |= INT_VBLANK;
        ++Machine.FramesCompleted;
        if (!Machine.FrameHidden && Platform.PresentFrame)
            Platform.PresentFrame(Machine.MainWindow.load(std::memory_order_relaxed));
        Machine.FrameHidden = 0;
        UpdateStatLine(true);
    } else {
        UpdateStatLine();
    }
    ScheduleEvent(line == LAST_LINE ? EVENT_LY_ZERO : EVENT_LINE_END, line == LAST_LINE ? LINE153_LY_DOTS : LINE_DOTS);
}

void TakeEvent() {
    switch (Machine.LcdEvent) {
    case EVENT_DRAWING:
        Machine.LcdFirstLine = 0;
        SetMode(3);
        Machine.Mode3Length = Mode3Length();
        ScheduleEvent(EVENT_HBLANK, uint16_t(OAM_SEARCH_DOTS + Machine.Mode3Length));
        UpdateStatLine();
        break;
    case EVENT_HBLANK:
        if (!Machine.FrameHidden) ConsoleFinishLine();
        SetMode(0);
        ScheduleEvent(EVENT_LINE_END, LINE_DOTS);
        UpdateStatLine();
        VramTransferHBlankStep();
        break;
    case EVENT_LY_ZERO:
        Io()[REG_LY] = 0;
        CompareLyc();
        UpdateStatLine();
        ScheduleEvent(EVENT_LINE_END, LINE_DOTS);
        break;
    case EVENT_LINE_END: {
        Machine.LineDot = uint16_t(Machine.LineDot - LINE_DOTS);
        uint8_t line = uint8_t(Machine.LcdLine + 1);
        if (line > LAST_LINE) line = 0;
        Machine.LcdLine = line;
        BeginLine(line);
        break;
    }
    }
}

}  // namespace

namespace ConsoleLcd {

void Add(uint32_t dots) {
    if (!LcdSequencer::LcdOn()) {
        Machine.LcdOffCounter += dots;
        return;
    }
    Machine.LineDot = uint16_t(Machine.LineDot + dots);
}

int32_t DotsToEvent() {
    if (!LcdSequencer::LcdOn()) return int32_t(LCD_OFF_FRAME_DOTS - Machine.LcdOffCounter);
    return int32_t(Machine.LcdEventDot) - int32_t(Machine.LineDot);
}

void Act() {
    if (!LcdSequencer::LcdOn()) {
        if (Machine.LcdOffCounter >= LCD_OFF_FRAME_DOTS) {
            Machine.LcdOffCounter -= LCD_OFF_FRAME_DOTS;
            ++Machine.FramesCompleted;
        }
        return;
    }
    while (Machine.LineDot >= Machine.LcdEventDot) TakeEvent();
}

}  // namespace ConsoleLcd

void EnterLcdOffConsole() {
    Io()[REG_LY] = 0;
    SetMode(0);
    Machine.ModeType = MODE_LCD_OFF;
    Machine.StatLine = 0;
    Machine.LcdOffCounter = 0;
}

void EnterLcdOnConsole() {
    Machine.LcdLine = 0;
    Machine.LineDot = 0;
    Machine.LcdFirstLine = 1;
    Machine.FrameHidden = 1;
    BeginLine(0);
}

void WriteLcdStatusConsole(uint8_t value) {
    uint8_t& stat = Io()[REG_STAT];
    bool on = LcdSequencer::LcdOn();
    // The monochrome console takes any STAT write as 0xFF for one machine
    // cycle: a source that holds gives a rise then.
    if (on && Machine.ColorMode == 0) SetStatLine(StatLevel(0x78, false));
    stat = uint8_t((stat & 0x07) | (value & 0x78));
    if (on) SetStatLine(StatLevel(stat, false));
}

void WriteLycConsole(uint8_t value) {
    Io()[REG_LYC] = value;
    if (!LcdSequencer::LcdOn()) return;
    CompareLyc();
    UpdateStatLine();
}

void ConsoleLcdBeforeWrite() {
    if (Mode() == 3 && LcdSequencer::LcdOn() && !Machine.FrameHidden)
        ConsoleDrawLineTo(PixelNow());
}

bool ConsoleVramBlocked() { return LcdSequencer::LcdOn() && Mode() == 3; }
bool ConsoleOamBlocked() { return LcdSequencer::LcdOn() && Mode() >= 2; }

// The start-up code hands over late in line 153, LY already 0 (so STAT reads
// mode 1 with the coincidence bit, as documented); the dot is our choice.
constexpr uint16_t START_DOT = 400;

void ResetConsoleLcd() {
    Machine.LcdFirstLine = 0;
    Machine.FrameHidden = 0;
    Machine.StatLine = 0;
    Machine.StallLeft = 0;
    Machine.Mode3Length = MODE3_MINIMUM;
    if (!LcdSequencer::LcdOn()) {
        EnterLcdOffConsole();
        return;
    }
    Machine.LcdLine = LAST_LINE;
    Machine.LineDot = START_DOT;
    Io()[REG_LY] = 0;
    CompareLyc();
    SetMode(1);
    ScheduleEvent(EVENT_LINE_END, LINE_DOTS);
    Machine.StatLine = StatLevel(Io()[REG_STAT], false);
}

void WalkConsoleLcdState(StateStream& s) {
    if (Machine.Model != MODEL_CONSOLE) return;
    Walk(s, Machine.LineDot);
    Walk(s, Machine.LcdEventDot);
    Walk(s, Machine.LcdEvent);
    Walk(s, Machine.LcdLine);
    Walk(s, Machine.Mode3Length);
    Walk(s, Machine.StatLine);
    Walk(s, Machine.LcdFirstLine);
    Walk(s, Machine.FrameHidden);
    Walk(s, Machine.StallLeft);
}
