// Numbers kept in files and on the wire little-endian, whatever the host:
// states, recordings, battery saves' clock blocks, patches, archives and the
// link protocol all read and write them here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The `bytes`-byte number at `at` (bytes 1 to 8).
inline uint64_t ReadLittleEndian(const uint8_t* at, int bytes) {
    uint64_t value = 0;
    for (int i = 0; i < bytes; ++i) value |= uint64_t(at[i]) << (8 * i);
    return value;
}

inline uint32_t ReadLittleEndian32(const uint8_t* at) { return uint32_t(ReadLittleEndian(at, 4)); }

// Stores the low `bytes` bytes of `value` at `at`.
inline void WriteLittleEndian(uint8_t* at, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) at[i] = uint8_t(value >> (8 * i));
}

// Appends the low `bytes` bytes of `value` to `out`.
inline void AppendLittleEndian(std::vector<uint8_t>& out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(value >> (8 * i)));
}
