// Saved machine states: the walker list, the file's header, checksums and
// packing, and the checks a state passes before it replaces the running machine.
#include "door/save_state.h"

#include <zstd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/divider.h"
#include "core/little_endian.h"
#include "core/console_loop.h"
#include "core/emulation_loop.h"
#include "core/lcd_sequencer.h"
#include "core/machine_state.h"
#include "core/platform.h"
#include "core/serial_shifter.h"
#include "core/state_stream.h"
#include "core/timer.h"
#include "cpu/opcode.h"
#include "door/door_state.h"
#include "files/cartridge_stem.h"
#include "files/crc32.h"
#include "files/file_read.h"
#include "files/file_replace.h"
#include "memory/address_space.h"
#include "memory/joypad_register.h"
#include "memory/oam_dma.h"
#include "memory/real_time_clock.h"
#include "memory/vram_transfer.h"
#include "output/sound_output.h"
#include "sound/sound_state_walk.h"
#include "video/palettes.h"
#include "video/renderer.h"

namespace {

using StateWalker = void (*)(StateStream&);

// Every unit that holds machine state walks its own fields, and a state is
// these walks one after the other, in this order, both when it is saved and
// when it is loaded. A unit added later adds its one line at the end; states
// saved before then have another body size and are refused as made by
// another build.
constexpr StateWalker STATE_WALKERS[] = {
    WalkProcessorState,        // cpu/: registers and flags
    WalkLoopState,             // core/: the instruction in hand, speed, interrupt control, halt
    WalkDividerState,          // core/divider.h
    WalkTimerState,            // core/timer.h
    WalkSerialShifterState,    // core/serial_shifter.h: the serial port
    WalkVBlankCountdownState,  // core/lcd_sequencer.h: the VBlank countdown
    WalkLcdState,              // core/lcd_sequencer.h: the LCD sequencer
    WalkMemoryState,           // memory/: memory image, machine kind, banks and banked memories
    WalkVramTransferState,     // memory/vram_transfer.h: the VRAM transfer in progress
    WalkJoypadState,           // memory/joypad_register.h: the key lines at the save
    WalkPaletteState,          // video/: palette memories and channels
    WalkRendererState,         // video/: the line in progress and the frame
    WalkRtcState,              // memory/real_time_clock.h: the cartridge clock, if the cartridge has one
    WalkSoundState,            // sound/: the sound unit
    // The console model's own fields; they walk nothing in the Zolvo model.
    WalkConsoleLoopState,      // core/console_loop.h: the speed switch's pause, the held counter
    WalkConsoleTimerState,     // core/timer.h: the counter and the overflow
    WalkOamDmaState,           // memory/oam_dma.h: the copy under way
    WalkJoypadLinesState,      // memory/joypad_register.h: the key lines as last seen
    WalkConsoleLcdState,       // core/console_lcd.cpp: the LCD's place in the line and its STAT line
    WalkConsoleBankState,      // memory/: the bank controllers' ROM bank at 0x0000 and RAM enable
};

void WalkMachine(StateStream& s) {
    for (StateWalker walk : STATE_WALKERS) walk(s);
}

constexpr size_t VERSION_OFFSET = 8;
constexpr size_t TITLE_OFFSET = 16;
constexpr size_t FORMAT_OFFSET = 32;
constexpr size_t BODY_SIZE_OFFSET = 64;
constexpr size_t PACKED_SIZE_OFFSET = 68;
constexpr size_t MODEL_OFFSET = 72;  // version 3
constexpr size_t FORMAT_FIELDS = 8;
constexpr size_t CRC_SIZE = 4;
constexpr uint32_t OLDEST_VERSION = 1;
constexpr uint32_t NEWEST_VERSION = STATE_MODEL_FORMAT_VERSION;
// The library's default level: a state of a few hundred KB, mostly zeros,
// packs to a few KB in about a millisecond.
constexpr int PACKING_LEVEL = 3;

// What saves and loads work in, kept from one to the next so that a load
// allocates nothing once the first has run: the unpacked body of a save or a
// version 2 load, the packed body of a save, the running machine a load keeps
// aside, and the unpacking context.
struct Workspace {
    std::vector<uint8_t> Body;
    std::vector<uint8_t> Packed;
    std::vector<uint8_t> Running;
    ZSTD_DCtx* Unpacker = nullptr;
    ~Workspace() { ZSTD_freeDCtx(Unpacker); }
};

Workspace& Work() {
    thread_local Workspace work;
    return work;
}

uint32_t RomCrc() { return Crc32(Machine.RomImage, size_t(Machine.RomBankCount) * ROM_BANK_SIZE); }

void DisplayFormat(uint32_t (&out)[FORMAT_FIELDS]) {
    const int32_t fields[FORMAT_FIELDS] = {Machine.BytesPerPixel, Machine.FramePitch, Machine.RedShift,
                                           Machine.GreenShift,    Machine.BlueShift,  Machine.RedWidth,
                                           Machine.GreenWidth,    Machine.BlueWidth};
    for (size_t i = 0; i < FORMAT_FIELDS; ++i) out[i] = uint32_t(fields[i]);
}

// The version this program writes for the running machine's model: the
// Zolvo model keeps the version its files always had, so that they stay the
// same bytes; only the console model's states name their model.
uint32_t SavedVersion() { return Machine.Model == MODEL_ZOLVO ? STATE_FORMAT_VERSION : STATE_MODEL_FORMAT_VERSION; }

size_t HeaderSize(uint32_t version) {
    return version == 1 ? STATE_V1_HEADER_SIZE : version == 2 ? STATE_HEADER_SIZE : STATE_V3_HEADER_SIZE;
}

// The header of the running machine up to the body size (BODY_SIZE_OFFSET
// bytes), in this program's version.
void FillHeader(uint8_t* header) {
    std::memset(header, 0, BODY_SIZE_OFFSET);
    std::memcpy(header, STATE_MAGIC, sizeof STATE_MAGIC);
    WriteLittleEndian(header + VERSION_OFFSET, SavedVersion(), 4);
    WriteLittleEndian(header + 12, RomCrc(), 4);
    std::memcpy(header + TITLE_OFFSET, Machine.CartTitle, 16);
    uint32_t format[FORMAT_FIELDS];
    DisplayFormat(format);
    for (size_t i = 0; i < FORMAT_FIELDS; ++i) WriteLittleEndian(header + FORMAT_OFFSET + 4 * i, format[i], 4);
}

bool Refuse(std::string* why, const std::string& reason) {
    if (why) *why = reason;
    return false;
}

bool OneOf(int32_t value, std::initializer_list<int32_t> allowed) {
    for (int32_t a : allowed)
        if (value == a) return true;
    return false;
}

bool Within(int64_t value, int64_t low, int64_t high) { return value >= low && value <= high; }

// The loaded fields that index an array, select a bank or pick a branch that
// expects a fixed set of values. Returns the first bad one, or null.
const char* InvalidField() {
    int64_t romBytes = int64_t(Machine.RomBankCount) * int64_t(ROM_BANK_SIZE);
    // The console model's controllers can show bank 0 at 0x4000 (offset -0x4000).
    int32_t lowestOffset = Machine.Model == MODEL_CONSOLE ? -0x4000 : 0;
    if (Machine.RomBankOffset < lowestOffset || Machine.RomBankOffset % 0x4000 != 0 ||
        int64_t(Machine.RomBankOffset) + 0x8000 > romBytes)
        return "the ROM bank";
    if (Machine.RomBank0Offset < 0 || Machine.RomBank0Offset % 0x4000 != 0 ||
        int64_t(Machine.RomBank0Offset) + 0x4000 > romBytes)
        return "the ROM bank at 0x0000";
    if (!Within(Machine.CartRamEnabled, 0, 1)) return "the cartridge RAM enable";
    if (!Within(Machine.RomBankRegister, 0, 0x1FF)) return "the ROM bank register";
    if (!Within(Machine.RamBank, 0, int64_t(CART_RAM_BANKS) - 1)) return "the cartridge RAM bank";
    if (!Within(Machine.Mbc1Mode, 0, 1)) return "the MBC1 mode";
    if (!Within(Machine.ColorMode, 0, 1)) return "the machine kind";
    if (!OneOf(Machine.SpeedFactor, {1, 2})) return "the speed";
    if (!Within(Machine.CurrentOpcode, 0, 511)) return "the current opcode";
    if (!Within(Machine.HaltState, 0, Machine.Model == MODEL_CONSOLE ? HALT_DMA_STALL : HALT_BUG)) return "the halt state";
    if (!Within(Machine.ImeEnabled, 0, 1) || !Within(Machine.StopRequest, 0, 1)) return "the interrupt control";
    if (!Within(Machine.EiDelay, 0, 2) || !Within(Machine.DiDelay, 0, 2)) return "the interrupt delays";
    if (!Within(Machine.SerialBits, 0, 8)) return "the serial shifter";
    // Counters the loop adds to or subtracts from: kept far from overflowing.
    if (!Within(Machine.TimaCounter, 0, 256)) return "the timer count";
    if (!Within(Machine.VBlankDelay, -256, VBLANK_DELAY_IDLE)) return "the VBlank countdown";
    if (!Within(Machine.TileColumnCycles, -256, 4096)) return "the tile column cycles";
    if (!Within(Machine.ModeIndex, 0, MODE_TABLE_SIZE - 2)) return "the LCD step";
    if (!OneOf(Machine.ModeType, {0, 1, 2, 3, 5}) || !OneOf(Machine.PrevModeType, {0, 1, 2, 3, 5}))
        return "the LCD mode";
    if (Machine.LcdOffCounter >= 70224) return "the LCD-off count";
    if (!Within(Machine.TileColumn, -1, 64) || !Within(Machine.CurrentColumn, -1, 21)) return "the tile column";
    if (!Within(Machine.HdmaActive, 0, 1) || !Within(Machine.HdmaBlocksLeft, 0, 128) ||
        !Within(Machine.HdmaSource, 0, 0xFFFF) || !Within(Machine.HdmaDest, 0, 0xFFFF))
        return "the VRAM transfer";
    if (Machine.TimerOverflow > TIMER_OVERFLOW_B || Machine.DmaIndex > OAM_TRANSFER_BYTES || Machine.DmaStartIn > 2 ||
        Machine.SpeedPauseLeft > 2050 || Machine.CounterHeld > 1 || Machine.DmaCopying > 1)
        return "the console model's devices";
    if (Machine.LcdLine > 153 || Machine.LcdEvent > 3 || Machine.LineDot > 456 + 64 || Machine.LcdEventDot > 456 ||
        Machine.Mode3Length > 456 || Machine.StatLine > 1 || Machine.LcdFirstLine > 1 || Machine.FrameHidden > 1)
        return "the console model's LCD";
    return nullptr;
}

size_t BodySize() {
    StateStream s = CountingStream();
    WalkMachine(s);
    return s.Position;
}

std::string Truncated(size_t size) {
    return "The state is truncated: it has only " + std::to_string(size) + " bytes.";
}

// Checks everything that can be checked before the body is taken, and finds
// the body: in the file for version 1, unpacked into the workspace for
// version 2.
bool CheckState(const uint8_t* data, size_t size, std::string* why, const uint8_t** body, size_t* bodySize) {
    if (Machine.RomImage == nullptr) return Refuse(why, "No cartridge is running, and a state continues one.");
    if (size < VERSION_OFFSET + 4) return Refuse(why, Truncated(size));
    if (std::memcmp(data, STATE_MAGIC, sizeof STATE_MAGIC) != 0)
        return Refuse(why, "This is not a machine state of this program.");
    uint32_t version = ReadLittleEndian32(data + VERSION_OFFSET);
    if (version < OLDEST_VERSION || version > NEWEST_VERSION)
        return Refuse(why, "The state has format version " + std::to_string(version) + "; this program reads versions " +
                               std::to_string(OLDEST_VERSION) + " to " + std::to_string(NEWEST_VERSION) + ".");
    bool packed = version >= 2;
    size_t headerSize = HeaderSize(version);
    if (size < headerSize + CRC_SIZE) return Refuse(why, Truncated(size));
    uint32_t unpackedSize = ReadLittleEndian32(data + BODY_SIZE_OFFSET);
    uint32_t storedSize = packed ? ReadLittleEndian32(data + PACKED_SIZE_OFFSET) : unpackedSize;
    uint64_t whole = uint64_t(headerSize) + storedSize + CRC_SIZE;
    if (size < whole)
        return Refuse(why, "The state is truncated: it has " + std::to_string(size) + " of its " +
                               std::to_string(whole) + " bytes.");
    if (size > whole)
        return Refuse(why, "The state is too long: " + std::to_string(size - whole) + " bytes follow its end.");
    if (Crc32(data, size - CRC_SIZE) != ReadLittleEndian32(data + size - CRC_SIZE))
        return Refuse(why, "The state is damaged: its checksum does not match its contents.");
    uint8_t header[BODY_SIZE_OFFSET];
    FillHeader(header);
    if (std::memcmp(data + 12, header + 12, 4 + 16) != 0) {
        char title[17] = {};
        std::memcpy(title, data + TITLE_OFFSET, 16);
        return Refuse(why, std::string("The state belongs to another cartridge (\"") + title + "\").");
    }
    // Versions before 3 were all saved in the Zolvo model.
    uint32_t model = version >= 3 ? ReadLittleEndian32(data + MODEL_OFFSET) : uint32_t(MODEL_ZOLVO);
    if (model >= MODEL_COUNT)
        return Refuse(why, "The state names machine model " + std::to_string(model) + ", which this program does not have.");
    if (model != Machine.Model)
        return Refuse(why, OTHER_MODEL_REFUSAL + ModelInWords(uint8_t(model)) + "; the machine runs " +
                               ModelInWords(Machine.Model) + ".");
    if (std::memcmp(data + FORMAT_OFFSET, header + FORMAT_OFFSET, 4 * FORMAT_FIELDS) != 0)
        return Refuse(why, "The state was saved with another display format.");
    if (unpackedSize != BodySize()) return Refuse(why, "The state's layout does not match this program's.");
    const uint8_t* stored = data + headerSize;
    if (!packed) {
        *body = stored;
        *bodySize = unpackedSize;
        return true;
    }
    // One frame, exactly the stored bytes, that says it unpacks to the body
    // size; unpacked in one step into a buffer of that size, which the
    // library never writes past.
    if (ZSTD_findFrameCompressedSize(stored, storedSize) != storedSize ||
        ZSTD_getFrameContentSize(stored, storedSize) != unpackedSize)
        return Refuse(why, "The state is damaged: its packed body is not one frame of the body's size.");
    Workspace& work = Work();
    if (!work.Unpacker) work.Unpacker = ZSTD_createDCtx();
    if (!work.Unpacker) return Refuse(why, "There is not enough memory to unpack the state.");
    work.Body.resize(unpackedSize);
    size_t got = ZSTD_decompressDCtx(work.Unpacker, work.Body.data(), unpackedSize, stored, storedSize);
    if (ZSTD_isError(got) || got != unpackedSize)
        return Refuse(why, "The state is damaged: its packed body does not unpack to the body's size.");
    *body = work.Body.data();
    *bodySize = unpackedSize;
    return true;
}

}  // namespace

void SaveStateBody(std::vector<uint8_t>& out) {
    out.clear();
    StateStream s = SavingStream(out);
    WalkMachine(s);
}

std::vector<uint8_t> SaveStateBytes() {
    Workspace& work = Work();
    SaveStateBody(work.Body);
    size_t bound = ZSTD_compressBound(work.Body.size());
    if (work.Packed.size() < bound) work.Packed.resize(bound);
    // One-shot packing records the body's size in the frame and, for the
    // same body, level and library, always gives the same bytes.
    size_t packedSize = ZSTD_compress(work.Packed.data(), bound, work.Body.data(), work.Body.size(), PACKING_LEVEL);
    if (ZSTD_isError(packedSize)) return {};
    size_t headerSize = HeaderSize(SavedVersion());
    std::vector<uint8_t> bytes(headerSize + packedSize + CRC_SIZE);
    FillHeader(bytes.data());
    WriteLittleEndian(bytes.data() + BODY_SIZE_OFFSET, uint32_t(work.Body.size()), 4);
    WriteLittleEndian(bytes.data() + PACKED_SIZE_OFFSET, uint32_t(packedSize), 4);
    if (headerSize > MODEL_OFFSET) WriteLittleEndian(bytes.data() + MODEL_OFFSET, Machine.Model, 4);
    std::memcpy(bytes.data() + headerSize, work.Packed.data(), packedSize);
    WriteLittleEndian(bytes.data() + bytes.size() - CRC_SIZE, Crc32(bytes.data(), bytes.size() - CRC_SIZE), 4);
    return bytes;
}

bool LoadStateBytes(const uint8_t* data, size_t size, std::string* why) {
    const uint8_t* body = nullptr;
    size_t bodySize = 0;
    if (!CheckState(data, size, why, &body, &bodySize)) return false;
    return LoadStateBody(body, bodySize, why);
}

bool LoadStateBody(const uint8_t* body, size_t bodySize, std::string* why) {
    // The running machine is kept aside; a state whose fields fail their
    // checks gives it back whole, so nothing of the refused state remains.
    std::vector<uint8_t>& running = Work().Running;
    SaveStateBody(running);
    StateStream take = LoadingStream(body, bodySize);
    WalkMachine(take);
    const char* bad = take.Failed || take.Position != bodySize ? "the body" : InvalidField();
    if (bad) {
        StateStream back = LoadingStream(running.data(), running.size());
        WalkMachine(back);
        RemapMemory();
        return Refuse(why, std::string("The state is refused: ") + bad + " holds a value out of range.");
    }
    RemapMemory();  // the bus's page tables follow the state's banks and machine kind
    RebuildPixelValues();
    ResetSoundOutput(Machine.Sound);  // what was queued belongs to the machine left behind
    Machine.CartRamDirty = 1;  // the battery save takes on the state's cartridge RAM
    Machine.PictureRestarts.fetch_add(1, std::memory_order_relaxed);
    if (Platform.ShowLoadedFrame) Platform.ShowLoadedFrame();
    return true;
}

bool SaveStateFile(const char* path, std::string* why) {
    if (Machine.RomImage == nullptr) return Refuse(why, "No cartridge is running: there is no state to save.");
    std::vector<uint8_t> bytes = SaveStateBytes();
    if (bytes.empty())
        return Refuse(why, std::string("Cannot pack the state for \"") + path +
                               "\": there is not enough memory. The previous file is unchanged.");
    std::string error;
    if (!ReplaceFile(path, bytes.data(), bytes.size(), &error))
        return Refuse(why, std::string("Cannot write the state file \"") + path + "\": " + error +
                               ". The previous file is unchanged.");
    return true;
}

bool LoadStateFile(const char* path, std::string* why) {
    // Anything far beyond a state's size is refused as too long without
    // reading it all.
    constexpr size_t LIMIT = 16u << 20;
    std::vector<uint8_t> bytes;
    std::string error;
    if (ReadFileBounded(path, LIMIT, bytes, &error) != FILE_READ)
        return Refuse(why, std::string("Cannot read the state file \"") + path + "\": " + error + ".");
    std::string reason;
    if (LoadStateBytes(bytes.data(), bytes.size(), &reason)) return true;
    return Refuse(why, std::string("Cannot load the state file \"") + path + "\". " + reason);
}

void CartridgeIdentity(uint8_t* out) {
    uint8_t header[STATE_HEADER_SIZE];
    FillHeader(header);
    std::memcpy(out, header + 12, CARTRIDGE_IDENTITY_SIZE);
}

std::string StateSlotPath(const std::string& romPath, int slot) {
    return CartridgeStem(romPath) + ".ss" + std::to_string(slot);
}
