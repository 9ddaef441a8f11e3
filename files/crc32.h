// CRC-32 (the IEEE polynomial, reflected, as zip and PNG use it): the
// checksum of saved machine states and of the ROM image a state belongs to.
// zlib computes it.
#pragma once

#include <zlib.h>

#include <cstddef>
#include <cstdint>

// Continues `crc` (0 to start) over `size` bytes.
inline uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc = 0) {
    if (size == 0) return crc;
    return uint32_t(crc32_z(crc, data, size));
}
