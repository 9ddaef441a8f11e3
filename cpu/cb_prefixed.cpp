// Creation of the 256 CB-prefixed instruction objects, by second byte.
#include "cpu/cb_prefixed.h"

#include <array>
#include <new>
#include <utility>

namespace {

using Factory = Opcode* (*)();

// Returns null rather than throwing when allocation fails, since the new is nothrow.
template <typename Bus, int N>
Opcode* NewCb() {
    return new (std::nothrow) CbOpcode<Bus, N>;
}

template <typename Bus, int... N>
constexpr std::array<Factory, 256> MakeCbFactories(std::integer_sequence<int, N...>) {
    return {&NewCb<Bus, N>...};
}

// One table per bus type, filled at compile time; entry n points to the function that creates
// CbOpcode<Bus, n>.
template <typename Bus>
constexpr std::array<Factory, 256> CbFactories = MakeCbFactories<Bus>(std::make_integer_sequence<int, 256>{});

}  // namespace

template <typename Bus>
Opcode* NewCbOpcode(int n) {
    // n is used as an index unchecked, so it must lie in 0 to 255.
    return CbFactories<Bus>[n]();
}

template Opcode* NewCbOpcode<ZolvoBus>(int n);
template Opcode* NewCbOpcode<ConsoleBus>(int n);
