// The accumulator and flag operations that have no family of their own.
#include "cpu/arithmetic_logic.h"

// The Zolvo model: both digit tests look at A as it was before the first
// correction, and the low-digit test applies after a subtraction too, not
// only the half carry. The console model: after an addition the high digit
// is corrected first (C or A > 0x99, which sets C), then the low digit (H or
// a low digit > 9); after a subtraction only C and H decide, and C stays.
// H is cleared and N kept in both.
template <typename Bus>
uint8_t Daa<Bus>::Execute() {
    uint8_t& a = Machine.Registers.A;
    const uint8_t before = a;
    const uint8_t flags = Machine.Flags;
    bool carry;
    if constexpr (Bus::MODEL == MODEL_CONSOLE) {
        carry = flags & FLAG_C;
        if (!(flags & FLAG_N)) {
            if (carry || before > 0x99) {
                a = uint8_t(a + 0x60);
                carry = true;
            }
            if ((flags & FLAG_H) || (before & 0x0F) > 9) a = uint8_t(a + 0x06);
        } else {
            if (carry) a = uint8_t(a - 0x60);
            if (flags & FLAG_H) a = uint8_t(a - 0x06);
        }
    } else {
        const bool lowDigit = (before & 0x0F) > 9 || (flags & FLAG_H);
        const bool highDigit = before > 0x99 || (flags & FLAG_C);
        if (!(flags & FLAG_N)) {
            if (lowDigit) a = uint8_t(a + 0x06);
            if (highDigit) a = uint8_t(a + 0x60);
            carry = highDigit;
        } else {
            if (lowDigit) a = uint8_t(a - 0x06);
            if (highDigit) a = uint8_t(a - 0x60);
            carry = highDigit || (lowDigit && before < 6);
        }
    }
    uint8_t result = flags & uint8_t(~(FLAG_Z | FLAG_H | FLAG_C));
    if (carry) result |= FLAG_C;
    if (a == 0) result |= FLAG_Z;
    Machine.Flags = result;
    return 4;
}

template class Daa<ZolvoBus>;
template class Daa<ConsoleBus>;

uint8_t Cpl::Execute() {
    Machine.Registers.A ^= 0xFF;
    Machine.Flags |= FLAG_N | FLAG_H;
    return 4;
}

uint8_t Scf::Execute() {
    Machine.Flags = uint8_t((Machine.Flags & ~(FLAG_N | FLAG_H)) | FLAG_C);
    return 4;
}

uint8_t Ccf::Execute() {
    Machine.Flags = uint8_t((Machine.Flags & ~(FLAG_N | FLAG_H)) ^ FLAG_C);
    return 4;
}
