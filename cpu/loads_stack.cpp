// The loads that have no family of their own.
#include "cpu/loads_stack.h"

uint8_t LdAddressSp::Execute() {
    uint16_t address = FetchWord();
    uint16_t sp = Machine.Registers.SP;
    WriteByte(address, uint8_t(sp));
    WriteByte(uint16_t(address + 1), uint8_t(sp >> 8));
    return 20;
}

uint8_t LdSpHl::Execute() {
    Machine.Registers.SP = HL();
    return 8;
}
