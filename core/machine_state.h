// The one record of the emulated machine, plus the few values through which the
// window thread steers the emulation thread. There is exactly one instance,
// `Machine`, and every unit reaches its fields directly.
#pragma once

#include <atomic>
#include <cstddef>
#include <climits>
#include <cstdint>

#include "core/machine_model.h"
#include "sound/sound_state.h"

class Opcode;

// Interrupt request bits (IF / IE layout).
constexpr uint8_t INT_VBLANK = 0x01;
constexpr uint8_t INT_LCDSTAT = 0x02;
constexpr uint8_t INT_TIMER = 0x04;
constexpr uint8_t INT_SERIAL = 0x08;
constexpr uint8_t INT_JOYPAD = 0x10;

// The flag byte keeps its own layout; only PUSH AF / POP AF see the F layout.
constexpr uint8_t FLAG_Z = 0x40;
constexpr uint8_t FLAG_H = 0x10;
constexpr uint8_t FLAG_N = 0x04;
constexpr uint8_t FLAG_C = 0x01;

// Values of HaltState. The Zolvo model uses the first three; the console
// model all of them.
constexpr uint8_t HALT_RUNNING = 0;
constexpr uint8_t HALT_WAITING = 1;       // Zolvo: HALT runs again; console: waits for IE & IF
constexpr uint8_t HALT_BUG = 2;           // the next opcode fetch does not step PC
constexpr uint8_t HALT_STOPPED = 3;       // console: STOP mode, until a selected key line falls
constexpr uint8_t HALT_SPEED_PAUSE = 4;   // console: the pause after a speed switch
constexpr uint8_t HALT_LOCKED = 5;        // console: an undefined opcode locked the processor
constexpr uint8_t HALT_DMA_STALL = 6;     // console: a VRAM transfer holds the processor

// Idle value of the VBlank request countdown.
constexpr int32_t VBLANK_DELAY_IDLE = 9879;

// Joypad key indices into JoypadKeys (0 pressed, 1 released).
constexpr int KEY_DOWN = 0;
constexpr int KEY_UP = 1;
constexpr int KEY_LEFT = 2;
constexpr int KEY_RIGHT = 3;
constexpr int KEY_START = 4;
constexpr int KEY_SELECT = 5;
constexpr int KEY_A = 6;
constexpr int KEY_B = 7;

// Sizes of the fixed storage.
constexpr size_t MEMORY_SIZE = 65536;
constexpr size_t WRAM_BANK_SIZE = 4096;
constexpr size_t WRAM_BANK_COUNT = 8;
constexpr size_t CART_RAM_BANK_SIZE = 8192;
constexpr size_t CART_RAM_BANKS = 16;  // every bank an MBC5 can select
constexpr size_t ROM_BANK_SIZE = 16384;
constexpr size_t FRAME_BUFFER_SIZE = 1024000;
constexpr size_t LINE_BUFFER_SIZE = 60480;

// The clock of a cartridge that has one (memory/real_time_clock.h). Registers
// are indexed by their select value minus 8: seconds, minutes, hours, day
// counter low byte, and day high (bit 0 day bit 8, bit 6 halt, bit 7 carry).
constexpr int RTC_REGISTER_COUNT = 5;

struct RealTimeClock {
    uint8_t Present = 0;                        // the loaded cartridge has a clock
    uint8_t Running[RTC_REGISTER_COUNT] = {};   // the counting registers
    uint8_t Latched[RTC_REGISTER_COUNT] = {};   // what the program reads
    uint32_t SecondCycles = 0;                  // normal-speed cycles into the running second
    uint8_t Selected = 0;                       // 0: RAM at 0xA000-0xBFFF; 0x08-0x0C: that register
    uint8_t LatchArmed = 0;                     // the last latch write was 0x00
};

struct RegisterFile {
    uint8_t A, B, C, D, E, H, L;  // stored in this order
    uint16_t PC, SP;
};

// The fields fall into two groups.
//
// What a saved state carries (walked by each unit's Walk...State function, in
// the order of the walker list in door/save_state.cpp): the processor, the
// memory image and every bank, the palettes, the counters of the timer,
// divider, serial shifter and interrupt delays, halt and speed, the LCD
// sequencer, the VRAM transfer, and the keys held at the save (which a load
// reads past: they are the host's).
//
// What is rebuilt, never saved: the opcode objects and the tile decode table
// (built at start), the bus's page tables (rebuilt by RemapMemory from the
// banks, so a state load ends with a call to it), the display pixel format (set by the host), the cartridge
// fields (rebuilt by loading the cartridge, which a state names), and the
// thread flags and paths. The frame and line buffers are rebuilt by drawing;
// a state carries their bytes all the same, so that one taken in the middle
// of a frame continues exactly and the window has a picture at once.
struct MachineState {
    // === Carried by a saved state ==========================================

    // --- Processor registers ---------------------------------------------
    RegisterFile Registers{};
    uint8_t Flags = 0;  // FLAG_Z / FLAG_H / FLAG_N / FLAG_C

    // --- Memory image: backing store, I/O window at 0xFF00-0xFFFF --------
    uint8_t MemoryImage[MEMORY_SIZE] = {};

    uint8_t ColorMode = 0;

    // --- Per instruction ----------------------------------------------------
    uint16_t CurrentOpcode = 0;
    uint8_t StepCycles = 0;
    uint8_t SpeedFactor = 0;

    // --- Interrupt control --------------------------------------------------
    uint8_t ImeEnabled = 0;
    int32_t EiDelay = 0;
    int32_t DiDelay = 0;
    uint8_t HaltState = 0;  // HALT_RUNNING ... HALT_LOCKED
    uint8_t StopRequest = 0;

    // --- The keys the player holds: [0] Down [1] Up [2] Left [3] Right
    // [4] Start [5] Select [6] A [7] B, 0 held. The host's, never the
    // machine's: only the host writes them (SetJoypadKey); a saved state keeps
    // them at the save, and a load leaves them as they are
    // (memory/joypad_register.h).
    std::atomic<uint8_t> JoypadKeys[8] = {1, 1, 1, 1, 1, 1, 1, 1};

    // --- Divider (core/divider.h) -------------------------------------------
    uint32_t DivCycles = 0;
    // --- Timer (core/timer.h) -----------------------------------------------
    uint32_t TimerCycles = 0;
    int32_t TimaCounter = 0;
    // --- Serial port (core/serial_shifter.h) --------------------------------
    uint8_t SerialBits = 0;
    // The bits still to come in, from the top: a link partner's answer, 1 bits
    // after it, and 0xFF whenever no partner answered.
    uint8_t SerialIncoming = 0xFF;

    // --- LCD sequencer and its VBlank countdown (core/lcd_sequencer.h) -------
    int32_t ModeIndex = 0;
    int32_t ModeType = 0;
    int32_t PrevModeType = 0;
    uint16_t ModeCycles = 0;
    uint16_t ModeDuration = 0;
    int32_t VBlankDelay = 0;
    uint32_t LcdOffCounter = 0;
    int32_t TileColumn = 0;
    int32_t TileColumnCycles = 0;

    // --- The console model's own device fields (walked only in that model,
    // door/save_state.cpp WalkConsoleState) ---------------------------------
    // The divider's and timer's 16-bit counter: DIV is its top byte
    // (core/divider.h). Held still by STOP and the speed switch's pause.
    uint16_t SystemCounter = 0;
    uint8_t CounterHeld = 0;
    uint8_t TimerOverflow = 0;   // core/timer.h: TIMER_OVERFLOW_*
    uint16_t SpeedPauseLeft = 0; // machine cycles of the speed switch's pause to come
    uint8_t JoypadLines = 0x0F;  // memory/joypad_register.h: P10-P13 as last seen
    // OAM DMA (memory/oam_dma.h): the copy under way and a start to come.
    uint8_t DmaCopying = 0;
    uint8_t DmaIndex = 0;
    uint16_t DmaSource = 0;
    uint8_t DmaStartIn = 0;      // cycles until a written start begins copying (0: none)
    uint16_t DmaNextSource = 0;
    uint8_t DmaByte = 0;         // the byte the copy moved last, which a clashing read sees
    // The LCD (core/console_lcd.cpp): the dot of the line, the next event's
    // dot and what it is, the length of the line's mode 3, the STAT
    // interrupt line, the first line after the LCD went on (mode 0 in place of
    // the object search) and its frame, which is not shown.
    uint8_t LcdLine = 0;
    uint16_t LineDot = 0;
    uint16_t LcdEventDot = 0;
    uint8_t LcdEvent = 0;
    uint16_t Mode3Length = 0;
    uint8_t StatLine = 0;
    uint8_t LcdFirstLine = 0;
    uint8_t FrameHidden = 0;
    uint16_t StallLeft = 0;      // machine cycles a VRAM transfer still holds the processor

    // --- Banks and banked memories -----------------------------------------
    int32_t RomBankOffset = 0;
    int32_t RomBankRegister = 0;
    int32_t Mbc1Mode = 0;
    int32_t RamBank = 0;
    // The console model's own controller state (memory/address_space.cpp),
    // walked only in that model so that Zolvo-model states keep their bytes:
    // the ROM image offset shown at 0x0000-0x3FFF (MBC1 in mode 1; 0 in the
    // Zolvo model, always), and whether external RAM is enabled.
    int32_t RomBank0Offset = 0;
    uint8_t CartRamEnabled = 0;
    uint8_t VramBank1[MEMORY_SIZE] = {};  // only 0x8000-0x9FFF is used
    uint8_t WramBanks[WRAM_BANK_COUNT][WRAM_BANK_SIZE] = {};
    uint8_t CartRam[CART_RAM_BANKS * CART_RAM_BANK_SIZE] = {};
    uint8_t CartRamDirty = 0;  // set when a program writes external RAM or sets the clock (not saved: a load sets it)
    RealTimeClock Rtc;

    // --- Sound unit (its whole state) ----------------------------------------
    SoundState Sound;

    // --- VRAM transfer (memory/vram_transfer.h) -----------------------------
    int32_t HdmaActive = 0;
    int32_t HdmaBlocksLeft = 0;
    int32_t HdmaSource = 0;
    int32_t HdmaDest = 0;

    // --- Palettes (the pixel values are rebuilt from the channels) ---------
    uint8_t BgPaletteRam[64] = {};
    uint8_t ObjPaletteRam[64] = {};
    uint8_t BgPaletteRgb[8][4][3] = {};   // blue8, green8, red8
    uint8_t ObjPaletteRgb[8][4][3] = {};
    uint32_t BgPixelValues[32] = {};
    uint32_t ObjPixelValues[32] = {};

    // --- Renderer: the line in progress and the frame ----------------------
    uint8_t LineBuffer[LINE_BUFFER_SIZE] = {};
    uint8_t ColourNumberLine[LINE_BUFFER_SIZE] = {};
    uint8_t WindowLine[LINE_BUFFER_SIZE] = {};
    uint8_t WindowColourLine[LINE_BUFFER_SIZE] = {};
    int32_t CurrentColumn = 0;
    uint8_t FrameBuffer[FRAME_BUFFER_SIZE] = {};

    // === Rebuilt, never saved ===============================================

    // --- Instruction objects ---------------------------------------------
    Opcode* OpcodeTable[512] = {};         // the Zolvo model's
    Opcode* ConsoleOpcodeTable[512] = {};  // the console model's

    // --- The frame loop's deferred counting (core/clocked_units.h) ---------
    // The cycles at which the next of the loop's counters acts, counted from
    // the last time they were brought up to date, and what is left of them:
    // the passes since then have deferred EventDistance - CycleBudget cycles.
    // EventDistance 0 has the frame loop run whole passes. Both are 0 outside
    // the frame loop.
    int32_t EventDistance = 0;
    int32_t CycleBudget = 0;
    // While the frame loop leaves a line's background columns to be drawn
    // later (video/renderer.h, DrawDueColumns), the columns below this one
    // are drawn and those from here up to TileColumn are due; INT32_MAX
    // while every due column is drawn at once.
    int32_t DrawnColumns = INT32_MAX;

    // --- The console model's clock (core/console_clock.h) -------------------
    // Machine cycles run, the count at which the clocked units were last
    // brought up to date, and the count at which the first of them acts next.
    // The units are up to date at the end of every run of passes.
    uint32_t ConsoleTicks = 0;
    uint32_t ConsoleSyncedAt = 0;
    uint32_t ConsoleEventAt = 0;

    // --- The bus's page tables (RemapMemory in memory/address_space.h) ------
    // For each 256-byte page of the address space, the host bytes that plain
    // reads or writes of that page reach, or null where an access needs the
    // bus's full decode (I/O, bank controllers, banked colour memories).
    const uint8_t* ReadPages[256] = {};
    uint8_t* WritePages[256] = {};

    // --- Tile decoding and the display pixel format ------------------------
    uint8_t TileDecodeTable[65536][16] = {};
    int32_t BytesPerPixel = 0;
    int32_t RedShift = 0, GreenShift = 0, BlueShift = 0;
    int32_t RedWidth = 0, GreenWidth = 0, BlueWidth = 0;
    int32_t FramePitch = 0;

    // --- The machine model (core/machine_model.h): chosen by the host through
    // the door before a load or reset, and recorded in states and recordings.
    uint8_t Model = MODEL_ZOLVO;

    // --- Cartridge (a state names it; loading it rebuilds these) -----------
    uint8_t* RomImage = nullptr;  // RomBankCount * 16384 bytes, or null
    int32_t CartType = 0;         // 1 none, 2 MBC1, 3 MBC2, 4 MBC3, 5 MBC5
    uint32_t RomBankCount = 0;
    int32_t RamBankCount = 0;
    uint8_t CartTypeCode = 0;     // header byte 0x147 of the loaded cartridge
    uint8_t RamSizeCode = 0;      // header byte 0x149 of the loaded cartridge
    char CartTitle[17] = {};
    char CaptionText[128] = {};

    // --- Thread and control (crossing between the threads) ----------------
    std::atomic<int32_t> Running{1};
    // The pause is the window thread's alone; the emulation thread runs one
    // frame through it (a frame advance) by setting AdvancingFrame, its own.
    std::atomic<uint8_t> Paused{0};
    uint8_t AdvancingFrame = 0;
    // A cartridge load asked for: the image waits in the front door.
    std::atomic<uint8_t> LoadPending{0};
    // A state save or load asked for by the window thread (STATE_REQUEST_*),
    // for slot StateSlot (1-4) of the running cartridge, stored before it.
    std::atomic<uint8_t> StateRequest{0};
    std::atomic<uint8_t> StateSlot{0};
    // Raised by a link's reader when its partner sent something: served by the
    // front door before the next pass, like the requests above (RequestLinkService).
    std::atomic<uint8_t> LinkRequest{0};
    std::atomic<void*> MainWindow{nullptr};
    // Bumped by the window thread after it changes Running, Paused,
    // LoadPending or StateRequest; a paused emulation thread waits on it
    // instead of polling.
    std::atomic<uint32_t> WakeCount{0};
    // Counts the moments after which the picture does not follow from the one
    // shown before: a cartridge load and every state load (a rewind step
    // included). Bumped on the emulation thread; a host that blends frames
    // starts afresh when it changes (PictureRestarts in the front door).
    std::atomic<uint32_t> PictureRestarts{0};
    // Frames presented plus frames passed with the LCD off, counted by the
    // sequencer; the front door watches it to find the end of a frame.
    uint64_t FramesCompleted = 0;
};

// Values of StateRequest.
constexpr uint8_t STATE_REQUEST_NONE = 0;
constexpr uint8_t STATE_REQUEST_SAVE = 1;
constexpr uint8_t STATE_REQUEST_LOAD = 2;
constexpr uint8_t STATE_REQUEST_CHEATS = 3;  // the cheat dialog's codes (RequestCheats)
constexpr uint8_t STATE_REQUEST_MODEL = 4;   // a machine model, in StateSlot (RequestMachineModel)

extern MachineState Machine;

// Register addresses in the I/O window.
constexpr uint16_t REG_P1 = 0xFF00;
constexpr uint16_t REG_SB = 0xFF01;
constexpr uint16_t REG_SC = 0xFF02;
constexpr uint16_t REG_DIV = 0xFF04;
constexpr uint16_t REG_TIMA = 0xFF05;
constexpr uint16_t REG_TMA = 0xFF06;
constexpr uint16_t REG_TAC = 0xFF07;
constexpr uint16_t REG_IF = 0xFF0F;
constexpr uint16_t REG_LCDC = 0xFF40;
constexpr uint16_t REG_STAT = 0xFF41;
constexpr uint16_t REG_SCY = 0xFF42;
constexpr uint16_t REG_SCX = 0xFF43;
constexpr uint16_t REG_LY = 0xFF44;
constexpr uint16_t REG_LYC = 0xFF45;
constexpr uint16_t REG_DMA = 0xFF46;
constexpr uint16_t REG_BGP = 0xFF47;
constexpr uint16_t REG_OBP0 = 0xFF48;
constexpr uint16_t REG_OBP1 = 0xFF49;
constexpr uint16_t REG_WY = 0xFF4A;
constexpr uint16_t REG_WX = 0xFF4B;
constexpr uint16_t REG_KEY1 = 0xFF4D;
constexpr uint16_t REG_VBK = 0xFF4F;
constexpr uint16_t REG_HDMA1 = 0xFF51;
constexpr uint16_t REG_HDMA2 = 0xFF52;
constexpr uint16_t REG_HDMA3 = 0xFF53;
constexpr uint16_t REG_HDMA4 = 0xFF54;
constexpr uint16_t REG_HDMA5 = 0xFF55;
constexpr uint16_t REG_BCPS = 0xFF68;
constexpr uint16_t REG_BCPD = 0xFF69;
constexpr uint16_t REG_OCPS = 0xFF6A;
constexpr uint16_t REG_OCPD = 0xFF6B;
constexpr uint16_t REG_SVBK = 0xFF70;
constexpr uint16_t REG_IE = 0xFFFF;
