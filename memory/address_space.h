// The processor's bus: every emulated access to the 16-bit address space goes
// through ReadByte and WriteByte, which decode it into the machine's storage
// and program the cartridge's bank controller.
//
// Plain memory is served from the page tables in Machine (ReadPages,
// WritePages): one host pointer per 256-byte page, inline at every access.
// A page without a pointer takes the full decode (ReadByteSlow,
// WriteByteSlow). Whatever changes what a page shows (a cartridge load, a
// reset, a state load) calls RemapMemory; a bank switch maps again only the
// pages its bank covers.
#pragma once

#include <cstdint>

#include "core/machine_state.h"

// Kept out of line, so that the inline fast paths below stay small enough to
// be inlined into every instruction and the loop's fetch.
[[gnu::noinline]] uint8_t ReadByteSlow(uint16_t address);
[[gnu::noinline]] void WriteByteSlow(uint16_t address, uint8_t value);

inline uint8_t ReadByte(uint16_t address) {
    const uint8_t* page = Machine.ReadPages[address >> 8];
    if (page != nullptr) [[likely]]
        return page[address & 0xFF];
    return ReadByteSlow(address);
}

inline void WriteByte(uint16_t address, uint8_t value) {
    uint8_t* page = Machine.WritePages[address >> 8];
    if (page != nullptr) [[likely]] {
        page[address & 0xFF] = value;
        return;
    }
    WriteByteSlow(address, value);
}

// Rebuilds both page tables from the cartridge, the selected banks and the
// machine kind. The one place that decides which pages are plain memory.
void RemapMemory();

void SetRomBank(uint32_t bank);
void Mbc1SetBankLow(uint8_t value);
void Mbc1SetBankHigh(uint8_t value);
void Mbc5SetBankLow(uint8_t value);
void Mbc5SetBankHigh(uint8_t value);

// Pushes a word onto the stack through WriteByte: SP goes down by two, then
// the high byte is written at SP + 1 and the low byte at SP. Nothing on the
// bus looks at the processor's registers, so SP is stored once, before the
// writes, and read back for the second one, which leaves only the low byte to
// be kept across the first write's slow path.
inline void PushWord(uint16_t value) {
    uint16_t sp = uint16_t(Machine.Registers.SP - 2);
    Machine.Registers.SP = sp;
    WriteByte(uint16_t(sp + 1), uint8_t(value >> 8));
    WriteByte(Machine.Registers.SP, uint8_t(value));
}

// Pushes PC, for the interrupt dispatch.
void PushPC();

struct StateStream;
// The memory image, the machine kind, every bank and banked memory, for saved
// states.
void WalkMemoryState(StateStream& s);

// The console model's own bank controller fields (the ROM bank at 0x0000 and
// the RAM enable), for saved states: walked only in that model, so that a
// Zolvo-model state keeps exactly its bytes.
void WalkConsoleBankState(StateStream& s);
