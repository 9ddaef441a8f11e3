// What hosts see of the machine: each function reads or sets the machine's
// record for a host, so that no host includes it.
#include <algorithm>

#include "core/emulation_loop.h"
#include "core/machine_state.h"
#include "cpu/opcode.h"
#include "door/machine_door.h"
#include "memory/address_space.h"
#include "memory/cartridge.h"
#include "memory/joypad_journal.h"
#include "output/frame_rgb.h"  // FRAME_HEIGHT
#include "output/sound_output.h"
#include "video/pixel_format.h"

// The door's names pass through unchanged.
static_assert(CARTRIDGE_ROM_BANK == ROM_BANK_SIZE);
// These checks stop the build if the door's joypad numbers ever differ from the machine's key
// numbers, so a host's number can index the key table unchanged.
static_assert(JOYPAD_DOWN == KEY_DOWN && JOYPAD_UP == KEY_UP && JOYPAD_LEFT == KEY_LEFT && JOYPAD_RIGHT == KEY_RIGHT);
static_assert(JOYPAD_START == KEY_START && JOYPAD_SELECT == KEY_SELECT && JOYPAD_A == KEY_A && JOYPAD_B == KEY_B);
// The button count must equal the length of Machine.JoypadKeys, so that every door number from 0
// to JOYPAD_BUTTONS-1 is a valid index.
static_assert(JOYPAD_BUTTONS == sizeof Machine.JoypadKeys / sizeof Machine.JoypadKeys[0]);

void SetFramePixelFormat(uint32_t bitsPerPixel, uint32_t redMask, uint32_t greenMask, uint32_t blueMask,
                         int32_t pitch) {
    SetDisplayFormat(bitsPerPixel, redMask, greenMask, blueMask, pitch);
}

// The view always reports the whole buffer's size, whatever the pitch. FrameBytes gives the part
// the pitch actually covers.
FrameView CurrentFrame() { return {Machine.FrameBuffer, Machine.FramePitch, FRAME_BUFFER_SIZE}; }

size_t FrameBytes() {
    // A pitch of zero or less gives 0. Otherwise the size is pitch times FRAME_HEIGHT, clipped to
    // FRAME_BUFFER_SIZE so a wide pitch never claims more than the buffer holds.
    size_t bytes = Machine.FramePitch > 0 ? size_t(Machine.FramePitch) * FRAME_HEIGHT : 0;
    return std::min(bytes, FRAME_BUFFER_SIZE);
}

void FlushSoundOutput() { FlushSound(Machine.Sound); }

void ReadTraceView(TraceView& view) {
    const RegisterFile& r = Machine.Registers;
    const uint8_t* io = Machine.MemoryImage;
    view.A = r.A;
    // The machine keeps its flags apart from the register file, so F is rebuilt from them here.
    view.F = FlagsToF(Machine.Flags);
    view.B = r.B;
    view.C = r.C;
    view.D = r.D;
    view.E = r.E;
    view.H = r.H;
    view.L = r.L;
    view.SP = r.SP;
    view.PC = r.PC;
    // The bytes are read through ReadByte, so the current bank mapping applies. The uint16_t cast
    // wraps the address: a PC of 0xFFFE reads 0xFFFE, 0xFFFF, 0x0000 and 0x0001.
    for (int i = 0; i < 4; ++i) view.AtPC[i] = ReadByte(uint16_t(r.PC + i));
    view.InterruptsEnabled = Machine.ImeEnabled != 0;
    // The I/O registers come straight from the memory image rather than through the bus.
    view.IF = io[REG_IF];
    view.IE = io[REG_IE];
    view.LY = io[REG_LY];
    view.STAT = io[REG_STAT];
    view.DIV = io[REG_DIV];
    view.TIMA = io[REG_TIMA];
}

void SetTraceHook(void (*hook)()) { TraceHook = hook; }

bool CheckCartridgeBytes(const uint8_t* data, size_t size, const char* name, std::string* why) {
    return CheckCartridgeImage(data, size, name, why);
}

bool CheckCheatCode(const std::string& code, std::string* why) {
    CheatCode decoded;
    std::string reason;
    // The decoded code is thrown away: only whether it decodes, and the reason if not, reach the
    // caller. `why` may be null.
    bool good = DecodeCheatCode(code, decoded, reason);
    if (why) *why = reason;
    return good;
}

CartridgeView LoadedCartridge() {
    // This is the capacity of the CartRam array, not the RAM size the cartridge declares.
    return {Machine.RomImage,   Machine.RomBankCount, Machine.CartType,   Machine.RamBankCount,
            sizeof Machine.CartRam, Machine.CartTitle, Machine.CaptionText};
}

bool KeysAreLive() { return Journal.Mode == JOURNAL_LIVE; }

// A default journal means live keys, so this ends any replay or journal under way.
void ReturnToLiveKeys() { Journal = JoypadJournal{}; }
