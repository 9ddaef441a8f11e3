// The three patch readers on hostile patches. An input is a kind byte (low
// two bits: IPS, UPS, BPS; bit 7: give the patch the right source and patch
// checksums, so that the fuzzer reaches the actions behind them), a two-byte
// source length, the source, then the patch. Whatever the bytes, a reader
// stays inside its buffers and never builds more than 8 MB.
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/little_endian.h"
#include "files/rom_patch.h"

namespace {

uint32_t Crc(const uint8_t* data, size_t size) { return uint32_t(crc32(0, data, uInt(size))); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    uint8_t kind = data[0];
    size_t sourceSize = size_t(data[1]) << 8 | data[2];
    if (sourceSize > size - 3) return 0;
    std::vector<uint8_t> source(data + 3, data + 3 + sourceSize);
    std::vector<uint8_t> patch(data + 3 + sourceSize, data + size);
    if ((kind & 0x80) && patch.size() >= 12 && (kind & 3) != 0) {
        WriteLittleEndian(patch.data() + patch.size() - 12, Crc(source.data(), source.size()), 4);
        WriteLittleEndian(patch.data() + patch.size() - 4, Crc(patch.data(), patch.size() - 4), 4);
    }
    std::vector<uint8_t> target;
    std::string why;
    bool applied = false;
    switch (kind & 3) {
    case 0: applied = ApplyIpsPatch(source, patch, target, why); break;
    case 1: applied = ApplyUpsPatch(source, patch, target, why); break;
    default: applied = ApplyBpsPatch(source, patch, target, why); break;
    }
    if (!applied && why.empty()) std::abort();  // a refusal always says why
    if (applied && target.size() > LARGEST_PATCHED_ROM) std::abort();
    return 0;
}
