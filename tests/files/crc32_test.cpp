// The CRC-32 of state files and ROM images: the IEEE polynomial, reflected,
// with the register started and ended inverted (the zip and PNG checksum).
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "files/crc32.h"

namespace {

// The checksum straight from its definition, one bit at a time.
uint32_t BitwiseCrc32(const uint8_t* data, size_t size) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return ~crc;
}

TEST(Crc32, MatchesTheDefinition) {
    struct Case {
        const char* Text;
        uint32_t Crc;
    };
    const Case cases[] = {
        {"", 0x00000000u},
        {"a", 0xE8B7BE43u},
        {"123456789", 0xCBF43926u},  // the polynomial's published check value
        {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        const auto* bytes = reinterpret_cast<const uint8_t*>(c.Text);
        EXPECT_EQ(Crc32(bytes, std::strlen(c.Text)), c.Crc);
        EXPECT_EQ(BitwiseCrc32(bytes, std::strlen(c.Text)), c.Crc);
    }
    std::vector<uint8_t> bytes(100003);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 7 + (i >> 9));
    EXPECT_EQ(Crc32(bytes.data(), bytes.size()), BitwiseCrc32(bytes.data(), bytes.size()));
    // Continued over two parts, it is the checksum of the whole.
    for (size_t split : {size_t(0), size_t(1), size_t(4096), bytes.size()})
        EXPECT_EQ(Crc32(bytes.data() + split, bytes.size() - split, Crc32(bytes.data(), split)),
                  Crc32(bytes.data(), bytes.size()))
            << "split at " << split;
}

}  // namespace
