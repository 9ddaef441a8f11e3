// The I/O registers whose writes do more than store a byte, the interrupt
// request, and the two DMA engines (OAM transfer, colour VRAM transfer).
#include "memory/io_registers.h"

#include "core/machine_state.h"
#include "memory/joypad_journal.h"
#include "core/serial_shifter.h"
#include "core/state_stream.h"
#include "memory/address_space.h"
#include "sound/sound_unit.h"
#include "video/palettes.h"

namespace {

constexpr uint16_t OAM_START = 0xFE00;
constexpr int OAM_TRANSFER_BYTES = 160;
constexpr int VRAM_BLOCK_BYTES = 16;

// The key state is sampled now; P1 reads back this byte until the next write.
uint8_t ComposeJoypad(uint8_t v) {
    KeySet held = KeysForP1Write();  // 0 pressed, 1 released, as the lines read
    auto Key = [held](int index) { return uint8_t(((held >> index) & 1) ^ 1); };
    if (v == 0x03) return 0xFF;
    switch (v & 0x30) {
    case 0x30: return 0xFF;  // nothing selected
    case 0x20:               // directions
        return uint8_t(0xC0 | 0x20 | Key(KEY_DOWN) << 3 | Key(KEY_UP) << 2 | Key(KEY_LEFT) << 1 | Key(KEY_RIGHT));
    case 0x10:  // buttons
        return uint8_t(0xC0 | 0x10 | Key(KEY_START) << 3 | Key(KEY_SELECT) << 2 | Key(KEY_B) << 1 | Key(KEY_A));
    default: return uint8_t(v | 0xC0);  // both groups selected
    }
}

void WriteSerialControl(uint8_t& value) {
    if ((value & 0x81) == 0x81) StartSerialTransfer();
    value |= 0x7E;
}

// Every write with bit 2 set restarts the count from TMA, even while running.
void WriteTimerControl(uint8_t value) {
    if (!(value & 0x04)) return;
    Machine.TimerCycles = 0;
    Machine.TimaCounter = Machine.MemoryImage[REG_TMA];
}

// Switching the LCD on restarts the sequencer so that the same pass steps
// straight to mode 3 of line 0; any write that leaves it off restarts the off-count.
void WriteLcdControl(uint8_t value) {
    if (!(value & 0x80)) {
        Machine.LcdOffCounter = 1;
        return;
    }
    if (Machine.MemoryImage[REG_LCDC] & 0x80) return;
    Machine.PrevModeType = 5;
    Machine.ModeDuration = 1;
    Machine.ModeCycles = 2;
    Machine.ModeIndex = 0;
}

// A STAT write during HBlank or VBlank raises the LCD status request regardless of IE.
void WriteLcdStatus() {
    if (Machine.ModeType == 0 || Machine.ModeType == 1) Machine.MemoryImage[REG_IF] |= INT_LCDSTAT;
}

// Completes within the writing instruction; the bytes go straight into OAM.
void TransferToOam(uint8_t page) {
    uint16_t source = uint16_t(page << 8);
    for (int i = 0; i < OAM_TRANSFER_BYTES; ++i)
        Machine.MemoryImage[OAM_START + i] = ReadByte(uint16_t(source + i));
}

// Through the bus, so the destination follows VBK and is not wrapped inside VRAM.
void CopyVramBytes(int count) {
    for (int i = 0; i < count; ++i) {
        WriteByte(uint16_t(Machine.HdmaDest), ReadByte(uint16_t(Machine.HdmaSource)));
        Machine.HdmaSource = (Machine.HdmaSource + 1) & 0xFFFF;
        Machine.HdmaDest = (Machine.HdmaDest + 1) & 0xFFFF;
    }
}

uint16_t VramTransferSource() {
    return uint16_t(Machine.MemoryImage[REG_HDMA1] << 8 | (Machine.MemoryImage[REG_HDMA2] & 0xF0));
}

uint16_t VramTransferDest() {
    return uint16_t(0x8000 | (Machine.MemoryImage[REG_HDMA3] & 0x1F) << 8 | (Machine.MemoryImage[REG_HDMA4] & 0xF0));
}

}  // namespace

void RequestInterrupt(uint8_t mask) {
    if (Machine.MemoryImage[REG_IE] & mask) Machine.MemoryImage[REG_IF] |= mask;
}

void WriteIoRegister(uint16_t address, uint8_t& value) {
    // The sound unit hears its writes; the bus stores them as they are.
    if (address >= 0xFF10 && address <= 0xFF3F) {
        SoundRegisterWrite(Machine.Sound, address, value);
        return;
    }
    switch (address) {
    case REG_P1: value = ComposeJoypad(value); break;
    case REG_SC: WriteSerialControl(value); break;
    case REG_DIV:
        Machine.DivCycles = 0;
        value = 0;
        break;
    case REG_TAC: WriteTimerControl(value); break;
    case REG_LCDC: WriteLcdControl(value); break;
    case REG_STAT: WriteLcdStatus(); break;
    case REG_DMA: TransferToOam(value); break;
    case REG_BGP:
    case REG_OBP0:
    case REG_OBP1:
        if (Machine.ColorMode != 1) ConvertMonoPalette(address, value);
        break;
    default: break;  // IF and the rest are plain stores
    }
}

void WriteHdma5(uint8_t& value) {
    if (!(value & 0x80)) {
        if (Machine.HdmaActive) {  // stop the HBlank transfer; its rest is not copied
            Machine.HdmaActive = 0;
            return;
        }
        Machine.HdmaSource = VramTransferSource();
        Machine.HdmaDest = VramTransferDest();
        CopyVramBytes((value & 0x7F) * VRAM_BLOCK_BYTES + VRAM_BLOCK_BYTES);
        value = 0xFF;
        return;
    }
    uint8_t blocks = value & 0x7F;
    if (Machine.MemoryImage[REG_LCDC] & 0x80) {  // no HBlank comes while the LCD is off
        Machine.HdmaActive = 1;
        Machine.HdmaBlocksLeft = blocks + 1;
        Machine.HdmaSource = VramTransferSource();
        Machine.HdmaDest = VramTransferDest();
    }
    value = blocks;
}

uint8_t ReadPaletteDataRegister(uint16_t address) {
    if (address == REG_BCPD) return Machine.BgPaletteRam[Machine.MemoryImage[REG_BCPS] & 0x3F];
    return Machine.ObjPaletteRam[Machine.MemoryImage[REG_OCPS] & 0x3F];
}

void HdmaHBlankStep() {
    if (!Machine.HdmaActive) return;
    CopyVramBytes(VRAM_BLOCK_BYTES);
    --Machine.HdmaBlocksLeft;
    Machine.MemoryImage[REG_HDMA5] = uint8_t(Machine.HdmaBlocksLeft - 1);
    if (Machine.HdmaBlocksLeft == 0) {
        Machine.HdmaActive = 0;
        Machine.MemoryImage[REG_HDMA5] = 0xFF;
    }
}

void WalkIoState(StateStream& s) {
    Walk(s, Machine.HdmaActive);
    Walk(s, Machine.HdmaBlocksLeft);
    Walk(s, Machine.HdmaSource);
    Walk(s, Machine.HdmaDest);
    for (auto& key : Machine.JoypadKeys) Walk(s, key);
}
