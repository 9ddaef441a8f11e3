// BPS: "BPS1", the source, target and metadata sizes, the metadata, then
// actions that build the target front to back (read from the source at the
// same place, read bytes from the patch, copy from elsewhere in the source,
// copy from what is already built), then the CRC-32 of the source, the target
// and the patch.
#include "files/crc32.h"
#include "files/rom_patch.h"

namespace {

constexpr size_t BPS_SMALLEST = 19;  // magic, three one-byte sizes, three checksums

enum BpsAction : uint8_t { SOURCE_READ = 0, TARGET_READ = 1, SOURCE_COPY = 2, TARGET_COPY = 3 };

// A relative offset: bit 0 the sign, the rest the distance.
int64_t Delta(uint64_t coded) {
    int64_t distance = int64_t(coded >> 1);
    return (coded & 1) ? -distance : distance;
}

// Moves a copy cursor by a relative offset read at `pos`; false when the
// number is bad or the cursor would leave 0 .. limit.
bool MoveCursor(Bytes patch, size_t& pos, size_t end, int64_t& cursor, int64_t limit) {
    uint64_t coded = 0;
    if (!ReadPatchNumber(patch, pos, end, coded) || (coded >> 1) > uint64_t(INT64_MAX / 2)) return false;
    cursor += Delta(coded);
    return cursor >= 0 && cursor <= limit;
}

}  // namespace

bool ApplyBpsPatch(Bytes source, Bytes patch, std::vector<uint8_t>& target, std::string& why) {
    if (!CheckPatchFrame(source, patch, "BPS1", BPS_SMALLEST, why)) return false;
    size_t end = patch.size() - 12;
    size_t pos = 4;
    uint64_t sourceSize = 0, targetSize = 0, metadataSize = 0;
    const char* truncated = "it is truncated: an action runs past the patch's end";
    if (!ReadPatchNumber(patch, pos, end, sourceSize) || !ReadPatchNumber(patch, pos, end, targetSize) ||
        !ReadPatchNumber(patch, pos, end, metadataSize) || metadataSize > end - pos) {
        why = truncated;
        return false;
    }
    pos += size_t(metadataSize);  // free text the program has no use for
    if (!PrepareTarget(source, sourceSize, targetSize, target, why)) return false;
    size_t out = 0;
    int64_t sourceRel = 0, targetRel = 0;
    const char* outside = "an action reads or writes outside the cartridge or its result";
    while (pos < end) {
        uint64_t word = 0;
        if (!ReadPatchNumber(patch, pos, end, word)) {
            why = truncated;
            return false;
        }
        uint64_t length = (word >> 2) + 1;
        if (length > targetSize - out) {
            why = outside;
            return false;
        }
        size_t count = size_t(length);
        switch (BpsAction(word & 3)) {
        case SOURCE_READ:
            if (out + count > source.size()) {
                why = outside;
                return false;
            }
            for (size_t i = 0; i < count; ++i) target[out + i] = source[out + i];
            break;
        case TARGET_READ:
            if (count > end - pos) {
                why = truncated;
                return false;
            }
            for (size_t i = 0; i < count; ++i) target[out + i] = patch[pos + i];
            pos += count;
            break;
        case SOURCE_COPY:
            if (!MoveCursor(patch, pos, end, sourceRel, int64_t(source.size())) ||
                uint64_t(sourceRel) + count > source.size()) {
                why = outside;
                return false;
            }
            for (size_t i = 0; i < count; ++i) target[out + i] = source[size_t(sourceRel) + i];
            sourceRel += int64_t(count);
            break;
        case TARGET_COPY:
            // Byte by byte: a copy that overlaps what it writes repeats a pattern.
            if (!MoveCursor(patch, pos, end, targetRel, int64_t(out)) || targetRel >= int64_t(out)) {
                why = outside;
                return false;
            }
            for (size_t i = 0; i < count; ++i) target[out + i] = target[size_t(targetRel) + i];
            targetRel += int64_t(count);
            break;
        }
        out += count;
    }
    if (out != targetSize) {
        why = "its actions end before the whole result is built";
        return false;
    }
    if (Crc32(target.data(), target.size()) != ReadLittleEndian32(patch.data() + end + 4)) {
        why = "the patched cartridge's checksum is not the one the patch expects";
        return false;
    }
    return true;
}
