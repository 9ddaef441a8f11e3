// The eight rotate/shift/SWAP operations, shared by the accumulator rotates
// (RLCA, RRCA, RLA, RRA) and the CB-prefixed group. Numbered as in bits 3-5 of
// the CB second byte.
#pragma once

#include <cstdint>

constexpr int SHIFT_RLC = 0;
constexpr int SHIFT_RRC = 1;
constexpr int SHIFT_RL = 2;
constexpr int SHIFT_RR = 3;
constexpr int SHIFT_SLA = 4;
constexpr int SHIFT_SRA = 5;
constexpr int SHIFT_SWAP = 6;
constexpr int SHIFT_SRL = 7;

struct ShiftOutcome {
    uint8_t Result;
    uint8_t Carry;  // 0 or 1
};

// `carryIn` (0 or 1) is only used by RL and RR.
template <int Op>
constexpr ShiftOutcome RotateShift(uint8_t v, uint8_t carryIn) {
    static_assert(Op >= 0 && Op <= 7, "not a rotate/shift operation");
    if constexpr (Op == SHIFT_RLC) return {uint8_t(v << 1 | v >> 7), uint8_t(v >> 7)};
    else if constexpr (Op == SHIFT_RRC) return {uint8_t(v >> 1 | v << 7), uint8_t(v & 1)};
    else if constexpr (Op == SHIFT_RL) return {uint8_t(v << 1 | carryIn), uint8_t(v >> 7)};
    else if constexpr (Op == SHIFT_RR) return {uint8_t(v >> 1 | carryIn << 7), uint8_t(v & 1)};
    else if constexpr (Op == SHIFT_SLA) return {uint8_t(v << 1), uint8_t(v >> 7)};
    else if constexpr (Op == SHIFT_SRA) return {uint8_t((v >> 1) | (v & 0x80)), uint8_t(v & 1)};
    else if constexpr (Op == SHIFT_SWAP) return {uint8_t(v << 4 | v >> 4), 0};
    else return {uint8_t(v >> 1), uint8_t(v & 1)};
}
