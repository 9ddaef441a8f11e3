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
#include "core/divider.h"
#include "core/machine_state.h"
#include "memory/io_registers.h"

// A transfer started by a write of SC with bits 7 and 0 set (internal clock):
// eight shifts follow, bringing in the partner's answer to SB's byte, or 1 bits.
void StartSerialTransfer();

// One bit out of SB and one in, from the top of SerialIncoming; the eighth
// ends the transfer: SC bit 7 clears and the serial interrupt is requested.
inline void ShiftSerialBit() {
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

namespace SerialShifter {
inline void Add(uint32_t) {}
inline int32_t CyclesToEvent() { return Machine.SerialBits ? 0 : NO_EVENT; }
inline void Act() {
    if (Machine.SerialBits == 0) return;
    ShiftSerialBit();
}
}  // namespace SerialShifter

// --- The console model ----------------------------------------------------
// With the internal clock, a bit shifts on each falling edge of counter bit 8
// (8192 Hz at normal speed; twice that at double speed, since the counter
// runs at the processor's clock), or of bit 3 with the colour machine's fast
// clock (SC bit 1). With the external clock only a partner shifts.
namespace ConsoleSerial {
inline bool Clocking() { return Machine.SerialBits != 0 && (Machine.MemoryImage[REG_SC] & 0x81) == 0x81; }
inline unsigned ClockBit() { return Machine.ColorMode == 1 && (Machine.MemoryImage[REG_SC] & 0x02) ? 3 : 8; }
inline void Count(uint32_t from, uint32_t to) {
    if (!Clocking()) return;
    for (uint32_t edges = FallingEdges(from, to, ClockBit()); edges != 0 && Machine.SerialBits != 0; --edges)
        ShiftSerialBit();
}
inline int32_t CyclesToEvent() {
    if (!Clocking() || Machine.CounterHeld) return NO_EVENT;
    return CyclesToFallingEdge(ClockBit());
}
}  // namespace ConsoleSerial

// A program's write of SC in the console model: bit 7 with the internal
// clock starts a transfer (the byte goes out at once to a partner, whose
// answer shifts in bit by bit); bit 7 clear stops one. The unused bits read 1
// (memory/io_registers.cpp, ReadIoRegisterConsole).
inline void WriteSerialControlConsole(uint8_t value) {
    Machine.MemoryImage[REG_SC] = value;
    if ((value & 0x81) == 0x81) StartSerialTransfer();
    else if (!(value & 0x80)) Machine.SerialBits = 0;
}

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
