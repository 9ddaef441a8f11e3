// PLACEHOLDER until the instruction set lands.
#include "cpu/opcode.h"
void BuildOpcodeTable() {}
void FreeOpcodeTable() {}
uint8_t FlagsToF(uint8_t) { return 0; }
uint8_t FlagsFromF(uint8_t) { return 0; }
