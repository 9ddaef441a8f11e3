// Instruction objects: one stateless class per table entry, dispatched through
// OpcodeTable with one virtual call. The plain opcode n lives at index n, the
// CB-prefixed opcode n at 256 + n.
#pragma once

#include <cstdint>

#include "core/machine_state.h"

class Opcode {
public:
    virtual ~Opcode() = default;
    // Performs the whole instruction (PC already points past the opcode byte,
    // or past the second byte of a CB instruction) and returns its cycles.
    virtual uint8_t Execute() = 0;
};

void BuildOpcodeTable();
void FreeOpcodeTable();

inline uint8_t ExecuteOpcode(int index) { return Machine.OpcodeTable[index]->Execute(); }

// Conversion between the flag byte and the processor's F byte
// (F: Z 0x80, N 0x40, H 0x20, C 0x10, low four bits 0).
uint8_t FlagsToF(uint8_t flags);
uint8_t FlagsFromF(uint8_t f);

struct StateStream;
// The processor's registers and flag byte, for saved states.
void WalkProcessorState(StateStream& s);
