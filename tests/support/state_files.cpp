/*
 * Reads and builds state files by byte offset, all little-endian: a 64-byte common header with the
 * version at offset 8, the unpacked body size at 64, then for version 1 the body itself, and for
 * other versions the packed size at 68, the model at 72 from version 3, and the packed body. The
 * last four bytes hold a CRC-32 over everything before them. StateFileBody takes apart what
 * MakeStateFile puts together, and does not check the CRC.
 */
#include "support/state_files.h"

#include <zstd.h>

#include <cstring>

#include "files/crc32.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr size_t CRC_SIZE = 4;

uint32_t GetU32(const uint8_t* at) {
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

void AppendU32(Bytes& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(value >> (8 * i)));
}

}  // namespace

Bytes StateFileBody(const Bytes& file) {
    if (file.size() < STATE_COMMON_HEADER_SIZE + 4 + CRC_SIZE) return {};
    uint32_t version = GetU32(&file[8]);
    uint32_t bodySize = GetU32(&file[64]);
    if (version == 1) {
        // The sum is taken in 64 bits so that a huge size field cannot wrap around and match a
        // short file.
        if (file.size() != 68 + uint64_t(bodySize) + CRC_SIZE) return {};
        return Bytes(file.begin() + 68, file.begin() + 68 + bodySize);
    }
    // Any version other than 1 and 2 is read with the 76-byte header.
    size_t header = version == 2 ? 72 : 76;  // version 3 names its model after the packed size
    if (file.size() < header + CRC_SIZE) return {};
    uint32_t packedSize = GetU32(&file[68]);
    if (file.size() != header + uint64_t(packedSize) + CRC_SIZE) return {};
    Bytes body(bodySize);
    size_t got = ZSTD_decompress(body.data(), body.size(), &file[header], packedSize);
    // Decompression must yield exactly the size the header promised, or the file counts as
    // malformed.
    if (ZSTD_isError(got) || got != bodySize) return {};
    return body;
}

Bytes MakeStateFile(uint32_t version, const Bytes& like, const Bytes& body) {
    if (like.size() < STATE_COMMON_HEADER_SIZE) return {};
    Bytes file(like.begin(), like.begin() + STATE_COMMON_HEADER_SIZE);
    for (int i = 0; i < 4; ++i) file[8 + i] = uint8_t(version >> (8 * i));
    AppendU32(file, uint32_t(body.size()));
    if (version == 1) {
        file.insert(file.end(), body.begin(), body.end());
    } else {
        // One context and buffer for every call: the fuzzer packs a body per input.
        static ZSTD_CCtx* packer = ZSTD_createCCtx();
        // The buffer grows to the largest bound seen and is reused; only its first `size` bytes
        // are copied out.
        static Bytes packed;
        packed.resize(ZSTD_compressBound(body.size()));
        size_t size = ZSTD_compressCCtx(packer, packed.data(), packed.size(), body.data(), body.size(), 1);
        if (ZSTD_isError(size)) return {};
        AppendU32(file, uint32_t(size));
        // Gives 0 when `like` is older than version 3, so such a template yields a version 3 file
        // naming model 0.
        if (version >= 3) AppendU32(file, StateFileModel(like));
        file.insert(file.end(), packed.begin(), packed.begin() + size);
    }
    // Space for the checksum is added first, so FixStateCrc covers every byte before it.
    file.resize(file.size() + CRC_SIZE);
    FixStateCrc(file);
    return file;
}

uint32_t StateFileModel(const Bytes& file) {
    // Bytes 72 to 75 must exist, so at least 76 bytes are needed.
    if (file.size() < 76 || GetU32(&file[8]) < 3) return 0;
    return GetU32(&file[72]);
}

void FixStateCrc(Bytes& file) {
    if (file.size() < CRC_SIZE) return;
    uint32_t crc = Crc32(file.data(), file.size() - CRC_SIZE);
    for (size_t i = 0; i < CRC_SIZE; ++i) file[file.size() - CRC_SIZE + i] = uint8_t(crc >> (8 * i));
}
