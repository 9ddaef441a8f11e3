// Conversion between the flag byte and the processor's F byte, used by PUSH AF
// and POP AF. The flag byte's spare bits never reach F, and F's low nibble
// never reaches the flag byte. Both directions are tables of all 256 values,
// built at compile time from the bit-by-bit conversion below.
#include <array>

#include "cpu/opcode.h"

namespace {
constexpr uint8_t F_Z = 0x80;
constexpr uint8_t F_N = 0x40;
constexpr uint8_t F_H = 0x20;
constexpr uint8_t F_C = 0x10;

constexpr uint8_t ConvertFlagsToF(unsigned flags) {
    return uint8_t((flags & FLAG_Z ? F_Z : 0) | (flags & FLAG_N ? F_N : 0) | (flags & FLAG_H ? F_H : 0) |
                   (flags & FLAG_C ? F_C : 0));
}

constexpr uint8_t ConvertFlagsFromF(unsigned f) {
    return uint8_t((f & F_Z ? FLAG_Z : 0) | (f & F_N ? FLAG_N : 0) | (f & F_H ? FLAG_H : 0) |
                   (f & F_C ? FLAG_C : 0));
}

template <typename Convert>
constexpr std::array<uint8_t, 256> Tabulate(Convert convert) {
    std::array<uint8_t, 256> table{};
    for (unsigned v = 0; v < 256; ++v) table[v] = convert(v);
    return table;
}

constexpr std::array<uint8_t, 256> F_OF_FLAGS = Tabulate(ConvertFlagsToF);
constexpr std::array<uint8_t, 256> FLAGS_OF_F = Tabulate(ConvertFlagsFromF);
}  // namespace

uint8_t FlagsToF(uint8_t flags) { return F_OF_FLAGS[flags]; }

uint8_t FlagsFromF(uint8_t f) { return FLAGS_OF_F[f]; }
