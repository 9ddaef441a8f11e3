// Flag byte values looked up from an instruction's result instead of being
// computed bit by bit: one load replaces a compare, a set and a shift per
// flag. Each table holds flag byte bits (FLAG_Z / FLAG_H / FLAG_N / FLAG_C).
#pragma once

#include <array>
#include <cstdint>

#include "core/machine_state.h"

// By a 9-bit arithmetic result: Z when the low eight bits are 0, C when bit 8
// (the carry out, or the borrow of a difference kept modulo 512) is set.
inline constexpr std::array<uint8_t, 512> ZERO_CARRY_FLAGS = [] {
    std::array<uint8_t, 512> table{};
    for (unsigned r = 0; r < 512; ++r) table[r] = uint8_t(((r & 0xFF) == 0 ? FLAG_Z : 0) | (r >> 8 ? FLAG_C : 0));
    return table;
}();

// The same for a subtraction, with N set.
inline constexpr std::array<uint8_t, 512> SUBTRACT_FLAGS = [] {
    std::array<uint8_t, 512> table{};
    for (unsigned r = 0; r < 512; ++r) table[r] = uint8_t(FLAG_N | ZERO_CARRY_FLAGS[r]);
    return table;
}();

// By the result of INC: Z, and H when the low digit wrapped to 0.
inline constexpr std::array<uint8_t, 256> INC_FLAGS = [] {
    std::array<uint8_t, 256> table{};
    for (unsigned r = 0; r < 256; ++r) table[r] = uint8_t((r == 0 ? FLAG_Z : 0) | ((r & 0x0F) == 0x00 ? FLAG_H : 0));
    return table;
}();

// By the result of DEC: N always, Z, and H when the low digit wrapped to F.
inline constexpr std::array<uint8_t, 256> DEC_FLAGS = [] {
    std::array<uint8_t, 256> table{};
    for (unsigned r = 0; r < 256; ++r)
        table[r] = uint8_t(FLAG_N | (r == 0 ? FLAG_Z : 0) | ((r & 0x0F) == 0x0F ? FLAG_H : 0));
    return table;
}();
