// IPS: "PATCH", records of a 3-byte offset and a 2-byte size (size 0: a run of
// one byte), "EOF", and optionally a 3-byte length to cut the result to. All
// numbers are big-endian. There is no checksum.
#include <algorithm>

#include "files/rom_patch.h"

namespace {

constexpr uint8_t IPS_MAGIC[5] = {'P', 'A', 'T', 'C', 'H'};

uint32_t BigEndian(Bytes patch, size_t pos, size_t count) {
    uint32_t value = 0;
    for (size_t i = 0; i < count; ++i) value = value << 8 | patch[pos + i];
    return value;
}

// Makes room for `count` bytes at `offset`: a record past the end grows the
// output, and a gap before it reads 0x00.
bool Reserve(std::vector<uint8_t>& target, size_t offset, size_t count, std::string& why) {
    if (offset + count > LARGEST_PATCHED_ROM) {
        why = "it writes past 8 MB, the largest cartridge";
        return false;
    }
    if (target.size() < offset + count) target.resize(offset + count, 0x00);
    return true;
}

}  // namespace

bool ApplyIpsPatch(Bytes source, Bytes patch, std::vector<uint8_t>& target, std::string& why) {
    if (patch.size() < sizeof IPS_MAGIC || !std::equal(IPS_MAGIC, IPS_MAGIC + 5, patch.begin())) {
        why = "it is not an IPS patch (no \"PATCH\" at its start)";
        return false;
    }
    if (source.size() > LARGEST_PATCHED_ROM) {
        why = "the cartridge is larger than 8 MB";
        return false;
    }
    target.assign(source.begin(), source.end());
    size_t pos = sizeof IPS_MAGIC;
    const char* truncated = "it is truncated: a record runs past the patch's end";
    for (;;) {
        if (patch.size() - pos < 3) {
            why = truncated;
            return false;
        }
        if (patch[pos] == 'E' && patch[pos + 1] == 'O' && patch[pos + 2] == 'F') break;
        if (patch.size() - pos < 5) {
            why = truncated;
            return false;
        }
        size_t offset = BigEndian(patch, pos, 3);
        size_t size = BigEndian(patch, pos + 3, 2);
        pos += 5;
        if (size != 0) {  // plain record
            if (patch.size() - pos < size) {
                why = truncated;
                return false;
            }
            if (!Reserve(target, offset, size, why)) return false;
            std::copy_n(patch.begin() + pos, size, target.begin() + offset);
            pos += size;
        } else {  // a run: its length and its byte
            if (patch.size() - pos < 3) {
                why = truncated;
                return false;
            }
            size_t run = BigEndian(patch, pos, 2);
            uint8_t value = patch[pos + 2];
            pos += 3;
            if (run == 0) continue;  // writes nothing; no writer makes one
            if (!Reserve(target, offset, run, why)) return false;
            std::fill_n(target.begin() + offset, run, value);
        }
    }
    pos += 3;  // past "EOF"
    size_t left = patch.size() - pos;
    if (left == 0) return true;
    if (left != 3) {
        why = std::to_string(left) + " bytes follow its end marker, which is neither nothing nor a new length";
        return false;
    }
    size_t length = BigEndian(patch, pos, 3);
    if (length > target.size()) {
        why = "its new length is longer than the patched cartridge";
        return false;
    }
    target.resize(length);
    return true;
}
