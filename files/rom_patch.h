// ROM patches (IPS, UPS, BPS) applied in memory: pure functions over byte
// spans, each in its own file. A patch is untrusted input: every read of it
// is bounded by its size, every write by the target's, and no target grows
// past LARGEST_PATCHED_ROM.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/little_endian.h"

// The largest cartridge there is: a patch that would write at or past it is
// refused.
constexpr size_t LARGEST_PATCHED_ROM = 0x800000;

using Bytes = std::span<const uint8_t>;

// Each builds `target` from `source` and `patch`. On refusal returns false
// with the reason in `why` (worded to follow "the patch ... is refused: "),
// `target` then holds nothing of use.
bool ApplyIpsPatch(Bytes source, Bytes patch, std::vector<uint8_t>& target, std::string& why);
bool ApplyUpsPatch(Bytes source, Bytes patch, std::vector<uint8_t>& target, std::string& why);
bool ApplyBpsPatch(Bytes source, Bytes patch, std::vector<uint8_t>& target, std::string& why);

// UPS and BPS share their number encoding: 7 bits a byte, low group first, bit
// 7 set on the last byte, and each byte before the last adding one more unit
// so that no number has two encodings. Reads one at `pos` (advanced), never
// at or past `end`; false when the number runs past `end` or past 2^56.
inline bool ReadPatchNumber(Bytes patch, size_t& pos, size_t end, uint64_t& value) {
    value = 0;
    uint64_t unit = 1;
    for (;;) {
        if (pos >= end) return false;
        uint8_t byte = patch[pos++];
        value += uint64_t(byte & 0x7F) * unit;
        if (byte & 0x80) return true;
        unit <<= 7;
        if (unit > (uint64_t(1) << 56)) return false;
        value += unit;
    }
}

// What the UPS and BPS readers check before anything is applied: the magic,
// the patch's own CRC-32 over all bytes but its last four, and the source's
// CRC-32. `minimum` is the format's smallest valid size.
bool CheckPatchFrame(Bytes source, Bytes patch, const char* magic, size_t minimum, std::string& why);

// What the UPS and BPS readers check of the sizes they read: the source is
// the cartridge's size, and the target fits the largest cartridge. On success
// `target` holds `targetSize` zero bytes.
bool PrepareTarget(Bytes source, uint64_t sourceSize, uint64_t targetSize, std::vector<uint8_t>& target,
                   std::string& why);

// The patch a load applies to the cartridge file whose stem
// (files/cartridge_stem.h) is `stem`: `chosen` when it is not empty, else the
// one beside the cartridge with that stem, BPS before UPS before IPS. Empty
// when there is none. A note about patches left aside goes to `note`.
std::string PatchFileFor(const std::string& stem, const std::string& chosen, std::string& note);

// Reads the patch file (bounded) and applies it to `image` by its extension.
// On refusal returns false, `image` unchanged, with a message naming the
// patch in `why`.
bool ApplyPatchFile(const std::string& patchPath, std::vector<uint8_t>& image, std::string& why);
