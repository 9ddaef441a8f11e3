// Creation of the 256 CB-prefixed instruction objects, by second byte.
#include "cpu/cb_prefixed.h"

#include <array>
#include <new>
#include <utility>

namespace {

using Factory = Opcode* (*)();

template <int N>
Opcode* NewCb() {
    return new (std::nothrow) CbOpcode<N>;
}

template <int... N>
constexpr std::array<Factory, 256> MakeCbFactories(std::integer_sequence<int, N...>) {
    return {&NewCb<N>...};
}

constexpr std::array<Factory, 256> CbFactories = MakeCbFactories(std::make_integer_sequence<int, 256>{});

}  // namespace

Opcode* NewCbOpcode(int n) { return CbFactories[n](); }
