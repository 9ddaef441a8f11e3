// Whole display pixels read and written by their size, for the loops over a
// frame (colour correction, frame blending). Pixels are stored least
// significant byte first (the pixel store rule); on a little-endian host that
// is one plain load or store.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

template <int Bytes>
inline uint32_t LoadPixelOf(const uint8_t* p) {
    if constexpr (std::endian::native == std::endian::little && Bytes == 4) {
        uint32_t value;
        std::memcpy(&value, p, 4);
        return value;
    } else if constexpr (std::endian::native == std::endian::little && Bytes == 2) {
        uint16_t value;
        std::memcpy(&value, p, 2);
        return value;
    } else {
        uint32_t value = 0;
        for (int i = Bytes - 1; i >= 0; --i) value = (value << 8) | p[i];
        return value;
    }
}

template <int Bytes>
inline void StorePixelOf(uint8_t* p, uint32_t value) {
    if constexpr (std::endian::native == std::endian::little && Bytes == 4) {
        std::memcpy(p, &value, 4);
    } else if constexpr (std::endian::native == std::endian::little && Bytes == 2) {
        uint16_t half = uint16_t(value);
        std::memcpy(p, &half, 2);
    } else {
        for (int i = 0; i < Bytes; ++i) p[i] = uint8_t(value >> (8 * i));
    }
}
