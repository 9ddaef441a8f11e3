// The loads that have no family of their own.
#include "cpu/loads_stack.h"

template <typename Bus>
uint8_t LdAddressSp<Bus>::Execute() {
    uint16_t address = FetchWord<Bus>();
    uint16_t sp = Machine.Registers.SP;
    Bus::Write(address, uint8_t(sp));
    Bus::Write(uint16_t(address + 1), uint8_t(sp >> 8));
    return 20;
}

template class LdAddressSp<ZolvoBus>;
template class LdAddressSp<ConsoleBus>;

uint8_t LdSpHl::Execute() {
    Machine.Registers.SP = HL();
    return 8;
}
