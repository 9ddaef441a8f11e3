// Running single instructions for the instruction-set tests: a fresh machine
// with a small cartridge loaded (so the bus is live), code placed in memory,
// and one fetch-and-dispatch step the way the emulation loop does it.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace cpu_tests {

// Where the tests put their code: work RAM, a plain part of the bus.
constexpr uint16_t CODE_ADDRESS = 0xC000;

// Cartridge header codes used by the tests.
constexpr uint8_t CART_ROM_ONLY = 0x00;
constexpr uint8_t CART_MBC1 = 0x01;
constexpr uint8_t ROM_64_BANKS = 0x05;

// FreshMachine, the opcode table (built once for the whole test run), and the
// given cartridge image loaded. The default image is a 2-bank ROM-only one.
void StartCpuMachine(std::vector<uint8_t> image);
void StartCpuMachine();

// A cartridge image whose bytes can be edited before StartCpuMachine.
std::vector<uint8_t> CpuTestImage(uint8_t typeCode = CART_ROM_ONLY, uint8_t romSizeCode = 0x00);

// Writes bytes through the bus, one after another from `address` (wrapping).
void PutCode(uint16_t address, std::initializer_list<uint8_t> bytes);

// Fetches the instruction at PC (and its second byte after 0xCB) as the loop
// does, dispatches it and returns its cycles.
uint8_t StepInstruction();

// The flag byte that makes condition `condition` (bits 3-4 of a conditional
// opcode: NZ, Z, NC, C) hold (`taken`) or fail.
uint8_t FlagsForCondition(int condition, bool taken);

// Puts `code` at `address`, points PC at it and runs one instruction.
uint8_t RunCodeAt(uint16_t address, std::initializer_list<uint8_t> code);

// The same at CODE_ADDRESS.
uint8_t RunCode(std::initializer_list<uint8_t> code);

}  // namespace cpu_tests
