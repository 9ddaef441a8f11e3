/*
 * Builds a small cartridge, loads it into a fresh machine, writes code through the bus and runs
 * one instruction the way the emulation loop does. StartCpuMachine must come first, because it
 * builds the opcode table and maps the cartridge. RunCode and RunCodeAt then place the bytes, set
 * PC and call StepInstruction, which fetches the opcode and hands it to ExecuteOpcode.
 */
#include "cpu/instruction_runner.h"

#include "core/machine_state.h"
#include "cpu/opcode.h"
#include "memory/address_space.h"
#include "memory/cartridge.h"
#include "support/test_support.h"

namespace cpu_tests {

std::vector<uint8_t> CpuTestImage(uint8_t typeCode, uint8_t romSizeCode) {
    // The ROM size code doubles the bank count: code 0 gives 2 banks, and ROM_64_BANKS (code 5)
    // gives 2 << 5 = 64.
    uint32_t banks = 2u << romSizeCode;
    return MakeRomImage(banks, typeCode, romSizeCode, 0x00, "CPUTEST");
}

void StartCpuMachine(std::vector<uint8_t> image) {
    FreshMachine();
    // FreshMachine keeps the table's pointers, so one build serves every test.
    if (Machine.OpcodeTable[0] == nullptr) BuildOpcodeTable();
    LoadCartridgeImage(image.data(), image.size());
}

void StartCpuMachine() { StartCpuMachine(CpuTestImage()); }

void PutCode(uint16_t address, std::initializer_list<uint8_t> bytes) {
    for (uint8_t b : bytes) WriteByte(address++, b);
}

uint8_t StepInstruction() {
    RegisterFile& r = Machine.Registers;
    int index = ReadByte(r.PC++);
    // CB-prefixed instructions take table indices 0x100 to 0x1FF, so CB 37 dispatches index 0x137,
    // and PC ends two bytes past the prefix.
    if (index == 0xCB) index = 0x100 + ReadByte(r.PC++);
    Machine.CurrentOpcode = uint16_t(index);
    return ExecuteOpcode(index);
}

uint8_t RunCodeAt(uint16_t address, std::initializer_list<uint8_t> code) {
    PutCode(address, code);
    Machine.Registers.PC = address;
    return StepInstruction();
}

uint8_t RunCode(std::initializer_list<uint8_t> code) { return RunCodeAt(CODE_ADDRESS, code); }

uint8_t FlagsForCondition(int condition, bool taken) {
    // For condition 2 (NC) taken, the flag is C and flagSetMeansTaken is false, so it returns 0.
    // Not taken returns FLAG_C.
    uint8_t flag = condition < 2 ? FLAG_Z : FLAG_C;
    bool flagSetMeansTaken = condition & 1;  // Z and C; NZ and NC want it clear
    return taken == flagSetMeansTaken ? flag : 0;
}

}  // namespace cpu_tests
