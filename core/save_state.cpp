// Saved machine states: the walker list, the file's header and checksums, and
// the checks a state passes before it replaces the running machine.
#include "core/save_state.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/crc32.h"
#include "core/emulation_loop.h"
#include "core/lcd_sequencer.h"
#include "core/machine_state.h"
#include "core/platform.h"
#include "core/state_stream.h"
#include "cpu/opcode.h"
#include "memory/address_space.h"
#include "memory/file_replace.h"
#include "memory/io_registers.h"
#include "memory/real_time_clock.h"
#include "sound/sound_output.h"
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
    WalkProcessorState,  // cpu/: registers and flags
    WalkLoopState,       // core/: speed, interrupt control, halt, divider, timer, serial
    WalkLcdState,        // core/: the LCD sequencer
    WalkMemoryState,     // memory/: memory image, machine kind, banks and banked memories
    WalkIoState,         // memory/: VRAM transfer in progress, joypad lines
    WalkPaletteState,    // video/: palette memories and channels
    WalkRendererState,   // video/: the line in progress and the frame
    WalkRtcState,        // memory/: the cartridge clock, if the cartridge has one
    WalkSoundState,      // sound/: the sound unit
};

void WalkMachine(StateStream& s) {
    for (StateWalker walk : STATE_WALKERS) walk(s);
}

constexpr size_t TITLE_OFFSET = 16;
constexpr size_t FORMAT_OFFSET = 32;
constexpr size_t BODY_SIZE_OFFSET = 64;
constexpr size_t FORMAT_FIELDS = 8;
constexpr size_t CRC_SIZE = 4;

void PutU32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = uint8_t(value >> (8 * i));
}

uint32_t GetU32(const uint8_t* at) {
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

uint32_t RomCrc() { return Crc32(Machine.RomImage, size_t(Machine.RomBankCount) * ROM_BANK_SIZE); }

void DisplayFormat(uint32_t (&out)[FORMAT_FIELDS]) {
    const int32_t fields[FORMAT_FIELDS] = {Machine.BytesPerPixel, Machine.FramePitch, Machine.RedShift,
                                           Machine.GreenShift,    Machine.BlueShift,  Machine.RedWidth,
                                           Machine.GreenWidth,    Machine.BlueWidth};
    for (size_t i = 0; i < FORMAT_FIELDS; ++i) out[i] = uint32_t(fields[i]);
}

// The header of the running machine: everything but the body size.
void FillHeader(uint8_t* header) {
    std::memset(header, 0, STATE_HEADER_SIZE);
    std::memcpy(header, STATE_MAGIC, sizeof STATE_MAGIC);
    PutU32(header + 8, STATE_FORMAT_VERSION);
    PutU32(header + 12, RomCrc());
    std::memcpy(header + TITLE_OFFSET, Machine.CartTitle, 16);
    uint32_t format[FORMAT_FIELDS];
    DisplayFormat(format);
    for (size_t i = 0; i < FORMAT_FIELDS; ++i) PutU32(header + FORMAT_OFFSET + 4 * i, format[i]);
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
    if (Machine.RomBankOffset < 0 || Machine.RomBankOffset % 0x4000 != 0 ||
        int64_t(Machine.RomBankOffset) + 0x8000 > romBytes)
        return "the ROM bank";
    if (!Within(Machine.RomBankRegister, 0, 0x1FF)) return "the ROM bank register";
    if (!Within(Machine.RamBank, 0, int64_t(CART_RAM_BANKS) - 1)) return "the cartridge RAM bank";
    if (!Within(Machine.Mbc1Mode, 0, 1)) return "the MBC1 mode";
    if (!Within(Machine.ColorMode, 0, 1)) return "the machine kind";
    if (!OneOf(Machine.SpeedFactor, {1, 2})) return "the speed";
    if (!Within(Machine.CurrentOpcode, 0, 511)) return "the current opcode";
    if (!Within(Machine.HaltState, 0, 2)) return "the halt state";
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
    for (const auto& key : Machine.JoypadKeys)
        if (key.load(std::memory_order_relaxed) > 1) return "the joypad lines";
    return nullptr;
}

size_t BodySize() {
    std::vector<uint8_t> body;
    StateStream s = SavingStream(body);
    WalkMachine(s);
    return body.size();
}

// Checks everything that can be checked before the body is taken.
bool CheckState(const uint8_t* data, size_t size, std::string* why) {
    if (Machine.RomImage == nullptr) return Refuse(why, "No cartridge is running, and a state continues one.");
    if (size < STATE_HEADER_SIZE + CRC_SIZE)
        return Refuse(why, "The state is truncated: it has only " + std::to_string(size) + " bytes.");
    if (std::memcmp(data, STATE_MAGIC, sizeof STATE_MAGIC) != 0)
        return Refuse(why, "This is not a machine state of this program.");
    uint32_t version = GetU32(data + 8);
    if (version != STATE_FORMAT_VERSION)
        return Refuse(why, "The state has format version " + std::to_string(version) + "; this program reads version " +
                               std::to_string(STATE_FORMAT_VERSION) + ".");
    uint64_t whole = uint64_t(STATE_HEADER_SIZE) + GetU32(data + BODY_SIZE_OFFSET) + CRC_SIZE;
    if (size < whole)
        return Refuse(why, "The state is truncated: it has " + std::to_string(size) + " of its " +
                               std::to_string(whole) + " bytes.");
    if (size > whole)
        return Refuse(why, "The state is too long: " + std::to_string(size - whole) + " bytes follow its end.");
    if (Crc32(data, size - CRC_SIZE) != GetU32(data + size - CRC_SIZE))
        return Refuse(why, "The state is damaged: its checksum does not match its contents.");
    uint8_t header[STATE_HEADER_SIZE];
    FillHeader(header);
    if (std::memcmp(data + 12, header + 12, 4 + 16) != 0) {
        char title[17] = {};
        std::memcpy(title, data + TITLE_OFFSET, 16);
        return Refuse(why, std::string("The state belongs to another cartridge (\"") + title + "\").");
    }
    if (std::memcmp(data + FORMAT_OFFSET, header + FORMAT_OFFSET, 4 * FORMAT_FIELDS) != 0)
        return Refuse(why, "The state was saved with another display format.");
    if (GetU32(data + BODY_SIZE_OFFSET) != BodySize())
        return Refuse(why, "The state's layout does not match this program's.");
    return true;
}

}  // namespace

std::vector<uint8_t> SaveStateBytes() {
    std::vector<uint8_t> bytes(STATE_HEADER_SIZE);
    FillHeader(bytes.data());
    StateStream s = SavingStream(bytes);
    WalkMachine(s);
    PutU32(bytes.data() + BODY_SIZE_OFFSET, uint32_t(bytes.size() - STATE_HEADER_SIZE));
    uint8_t crc[CRC_SIZE];
    PutU32(crc, Crc32(bytes.data(), bytes.size()));
    bytes.insert(bytes.end(), crc, crc + CRC_SIZE);
    return bytes;
}

bool LoadStateBytes(const uint8_t* data, size_t size, std::string* why) {
    if (!CheckState(data, size, why)) return false;
    // The running machine is kept aside; a state whose fields fail their
    // checks gives it back whole, so nothing of the refused state remains.
    std::vector<uint8_t> running;
    StateStream keep = SavingStream(running);
    WalkMachine(keep);
    StateStream take = LoadingStream(data + STATE_HEADER_SIZE, size - STATE_HEADER_SIZE - CRC_SIZE);
    WalkMachine(take);
    const char* bad = take.Failed ? "the body" : InvalidField();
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
    if (Platform.ShowLoadedFrame) Platform.ShowLoadedFrame();
    return true;
}

bool SaveStateFile(const char* path, std::string* why) {
    if (Machine.RomImage == nullptr) return Refuse(why, "No cartridge is running: there is no state to save.");
    std::vector<uint8_t> bytes = SaveStateBytes();
    std::string error;
    if (!ReplaceFile(path, bytes.data(), bytes.size(), &error))
        return Refuse(why, std::string("Cannot write the state file \"") + path + "\": " + error +
                               ". The previous file is unchanged.");
    return true;
}

bool LoadStateFile(const char* path, std::string* why) {
    FILE* file = std::fopen(path, "rb");
    if (!file) return Refuse(why, std::string("Cannot read the state file \"") + path + "\": " + std::strerror(errno) + ".");
    std::vector<uint8_t> bytes;
    uint8_t buffer[65536];
    size_t got;
    // Anything far beyond a state's size is refused as too long without
    // reading it all.
    constexpr size_t LIMIT = 16u << 20;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0 && bytes.size() <= LIMIT)
        bytes.insert(bytes.end(), buffer, buffer + got);
    bool failed = std::ferror(file) != 0;
    int readErrno = errno;
    std::fclose(file);
    if (failed)
        return Refuse(why, std::string("Cannot read the state file \"") + path + "\": " + std::strerror(readErrno) + ".");
    std::string reason;
    if (LoadStateBytes(bytes.data(), bytes.size(), &reason)) return true;
    return Refuse(why, std::string("Cannot load the state file \"") + path + "\". " + reason);
}

std::string StateSlotPath(const std::string& romPath, int slot) {
    size_t nameStart = romPath.find_last_of('/');
    nameStart = nameStart == std::string::npos ? 0 : nameStart + 1;
    size_t dot = romPath.find_last_of('.');
    std::string stem = dot == std::string::npos || dot <= nameStart ? romPath : romPath.substr(0, dot);
    return stem + ".ss" + std::to_string(slot);
}
