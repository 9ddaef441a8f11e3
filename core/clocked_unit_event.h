// What a clocked unit's CyclesToEvent answers when it never acts by cycles
// (core/clocked_units.h).
#pragma once

#include <cstdint>

// Cycles to an event fit 32 bits: the divider's is never more than 256.
constexpr int32_t NO_EVENT = INT32_MAX;
