// The serial port, SB/SC: its shifter (a clocked unit of the loop,
// core/clocked_units.h), the SC write that starts a transfer, a link
// partner's byte, its reset and its state walk.
//
// A transfer moves one bit per pass, whatever its cycles, so a transfer has
// work in every pass. Each shift brings in the top bit of SerialIncoming: the
// byte a link partner answered with (door/machine_door.h, link/), or 0xFF
// with no partner, so that every bit shifted in is then a 1.
#pragma once

#include <cstdint>

#include "core/clocked_unit_event.h"
#include "core/machine_state.h"
#include "memory/io_registers.h"

namespace SerialShifter {
inline void Add(uint32_t) {}
inline int32_t CyclesToEvent() { return Machine.SerialBits ? 0 : NO_EVENT; }
inline void Act() {
    if (Machine.SerialBits == 0) return;
    uint8_t& sb = Machine.MemoryImage[REG_SB];
    uint8_t in = Machine.SerialIncoming;
    sb = uint8_t((sb << 1) | (in >> 7));
    // 1 bits follow the partner's byte: once it is in, the port is as unlinked.
    Machine.SerialIncoming = uint8_t((in << 1) | 1);
    if (--Machine.SerialBits == 0) {
        Machine.MemoryImage[REG_SC] &= 0x7F;
        RequestInterrupt(INT_SERIAL);
    }
}
}  // namespace SerialShifter

// A transfer started by a write of SC with bits 7 and 0 set (internal clock):
// eight shifts follow, bringing in the partner's answer to SB's byte, or 1 bits.
void StartSerialTransfer();

// A program's write of SC: reads back with bits 1-6 set.
inline void WriteSerialControl(uint8_t& value) {
    if ((value & 0x81) == 0x81) StartSerialTransfer();
    value |= 0x7E;
}

// The partner clocked `received` in (external clock, this side's SC bit 7 set
// and bit 0 clear): this side's SB goes out as the answer, the received byte
// takes its place, SC bit 7 clears and the serial interrupt is requested.
// Otherwise, this side driving or idle, the answer is 0xFF and nothing changes.
uint8_t TakeExternalSerialByte(uint8_t received);

// No transfer under way, and no partner's bits to come.
inline void ResetSerialPort() {
    Machine.SerialBits = 0;
    Machine.SerialIncoming = 0xFF;
}

struct StateStream;
// The shifter's fields for saved states: the bits still to shift. The bits
// still to come from a partner are not kept: the partner is no part of the
// machine, and a loaded transfer ends with 1 bits.
void WalkSerialShifterState(StateStream& s);
