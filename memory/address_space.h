// The processor's bus: every emulated access to the 16-bit address space goes
// through ReadByte and WriteByte, which decode it into the machine's storage
// and program the cartridge's bank controller.
#pragma once

#include <cstdint>

uint8_t ReadByte(uint16_t address);
void WriteByte(uint16_t address, uint8_t value);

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
