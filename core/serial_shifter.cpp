// The serial port's transfers, with or without a link partner.
#include "core/serial_shifter.h"

#include "core/platform.h"
#include "core/state_stream.h"

void StartSerialTransfer() {
    Machine.SerialBits = 8;
    uint8_t sent = Machine.MemoryImage[REG_SB];
    if (Platform.SerialByteSent) Platform.SerialByteSent(sent);
    // The one place the emulation thread waits on a link: for the partner's
    // answer, at most the link's timeout. Unlinked, the answer is 1 bits.
    Machine.SerialIncoming = Platform.ExchangeSerialByte ? Platform.ExchangeSerialByte(sent) : 0xFF;
}

uint8_t TakeExternalSerialByte(uint8_t received) {
    uint8_t& sc = Machine.MemoryImage[REG_SC];
    if ((sc & 0x81) != 0x80) return 0xFF;
    uint8_t answer = Machine.MemoryImage[REG_SB];
    Machine.MemoryImage[REG_SB] = received;
    sc &= 0x7F;
    RequestInterrupt(INT_SERIAL);
    return answer;
}

void WalkSerialShifterState(StateStream& s) {
    Walk(s, Machine.SerialBits);
    if (s.Loading) Machine.SerialIncoming = 0xFF;
}
