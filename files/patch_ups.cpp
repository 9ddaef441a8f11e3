// UPS: "UPS1", the source and target sizes, hunks of a skip count and a run of
// nonzero bytes XORed onto the source (ended by a 0x00 that stands for one
// unchanged byte), then the CRC-32 of the source, the target and the patch.
#include <algorithm>

#include "files/crc32.h"
#include "files/rom_patch.h"

namespace {

constexpr size_t UPS_SMALLEST = 18;  // magic, two one-byte sizes, three checksums

}  // namespace

bool ApplyUpsPatch(Bytes source, Bytes patch, std::vector<uint8_t>& target, std::string& why) {
    if (!CheckPatchFrame(source, patch, "UPS1", UPS_SMALLEST, why)) return false;
    size_t end = patch.size() - 12;
    size_t pos = 4;
    uint64_t sourceSize = 0, targetSize = 0;
    if (!ReadPatchNumber(patch, pos, end, sourceSize) || !ReadPatchNumber(patch, pos, end, targetSize)) {
        why = "it is truncated: its sizes run past the patch's end";
        return false;
    }
    if (!PrepareTarget(source, sourceSize, targetSize, target, why)) return false;
    std::copy_n(source.begin(), std::min(source.size(), target.size()), target.begin());
    // Changed bytes may lie anywhere below the longer of the two files.
    uint64_t reach = std::max<uint64_t>(sourceSize, targetSize);
    uint64_t at = 0;
    while (pos < end) {
        uint64_t skip = 0;
        if (!ReadPatchNumber(patch, pos, end, skip)) {
            why = "it is truncated: a hunk runs past the patch's end";
            return false;
        }
        at += skip;
        for (;;) {
            if (pos >= end) {
                why = "it is truncated: a hunk runs past the patch's end";
                return false;
            }
            uint8_t change = patch[pos++];
            if (change == 0) {
                ++at;  // the terminator stands for one unchanged byte
                break;
            }
            if (at >= reach) {
                why = "it changes a byte past the end of both the cartridge and its result";
                return false;
            }
            if (at < targetSize) target[size_t(at)] = (at < sourceSize ? source[size_t(at)] : 0) ^ change;
            ++at;
        }
    }
    if (Crc32(target.data(), target.size()) != ReadLittleEndian32(patch.data() + end + 4)) {
        why = "the patched cartridge's checksum is not the one the patch expects";
        return false;
    }
    return true;
}
