// The stream a saved machine state is written to and read from. Each unit has
// one function that walks its own fields through a StateStream:
//
//     void WalkTimerState(StateStream& s) { Walk(s, Machine.DivCycles); ... }
//
// The same function serves saving and loading, so the two directions can never
// disagree on order or width. Values are stored little-endian at their exact
// width, whatever the host.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

struct StateStream {
    bool Loading = false;
    std::vector<uint8_t>* Out = nullptr;  // saving: bytes are appended here (null: only counted)
    const uint8_t* In = nullptr;          // loading: bytes are taken from here
    size_t InSize = 0;
    size_t Position = 0;  // loading: bytes taken; counting: bytes a save would write
    bool Failed = false;  // a load ran past the end of its input; nothing more is read
};

inline StateStream SavingStream(std::vector<uint8_t>& out) {
    StateStream s;
    s.Out = &out;
    return s;
}

// A save that writes nothing: afterwards Position is the body's size.
inline StateStream CountingStream() { return StateStream{}; }

inline StateStream LoadingStream(const uint8_t* data, size_t size) {
    StateStream s;
    s.Loading = true;
    s.In = data;
    s.InSize = size;
    return s;
}

// Raw bytes, as they are (byte arrays, pixel buffers).
inline void WalkBytes(StateStream& s, void* data, size_t size) {
    if (!s.Loading) {
        const auto* bytes = static_cast<const uint8_t*>(data);
        if (s.Out)
            s.Out->insert(s.Out->end(), bytes, bytes + size);
        else
            s.Position += size;
        return;
    }
    if (s.Failed || size > s.InSize - s.Position) {
        s.Failed = true;
        return;
    }
    std::memcpy(data, s.In + s.Position, size);
    s.Position += size;
}

// The unsigned type a value is stored as: enums by their underlying type,
// bools as one byte.
template <typename T, bool IsEnum = std::is_enum_v<T>>
struct StoredBits {
    using Type = std::make_unsigned_t<std::underlying_type_t<T>>;
};
template <typename T>
struct StoredBits<T, false> {
    using Type = std::make_unsigned_t<std::conditional_t<std::is_same_v<T, bool>, uint8_t, T>>;
};

// One integer, enum or bool, little-endian at its own width.
template <typename T>
    requires(std::is_integral_v<T> || std::is_enum_v<T>)
void Walk(StateStream& s, T& value) {
    using U = typename StoredBits<T>::Type;
    uint8_t bytes[sizeof(U)];
    if (!s.Loading) {
        U bits = static_cast<U>(value);
        for (size_t i = 0; i < sizeof(U); ++i) bytes[i] = uint8_t(bits >> (8 * i));
        WalkBytes(s, bytes, sizeof(U));
        return;
    }
    WalkBytes(s, bytes, sizeof(U));
    if (s.Failed) return;
    U bits = 0;
    for (size_t i = 0; i < sizeof(U); ++i) bits = U(bits | U(U(bytes[i]) << (8 * i)));
    value = static_cast<T>(bits);
}

// A fixed array of integers, element by element (byte arrays go in one copy).
template <typename T, size_t N>
void Walk(StateStream& s, T (&array)[N]) {
    if constexpr (sizeof(T) == 1 && std::is_integral_v<T>) {
        WalkBytes(s, array, N);
    } else {
        for (T& element : array) Walk(s, element);
    }
}
