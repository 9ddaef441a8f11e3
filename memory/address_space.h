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

uint8_t ReadByteSlow(uint16_t address);
void WriteByteSlow(uint16_t address, uint8_t value);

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

// Pushes PC, high byte first, through WriteByte: the interrupt dispatch, CALL
// and RST share it.
void PushPC();

struct StateStream;
// The memory image, the machine kind, every bank and banked memory, for saved
// states.
void WalkMemoryState(StateStream& s);
