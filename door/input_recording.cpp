/*
 * Turns an InputRecording into file bytes and back, following the layout in
 * door/input_recording.h. Encoding appends each field in order, taking the cartridge identity from
 * the running machine, and ends with a CRC-32 of all earlier bytes. Decoding refuses a file in a
 * fixed order: no cartridge loaded, wrong magic, unknown version, bad checksum, wrong cartridge,
 * wrong model. Then it walks the lengths, checking each one against the bytes that remain. Both
 * directions depend on a loaded cartridge, because the identity bytes are written from it and
 * compared against it.
 */
#include "door/input_recording.h"

#include <cstring>

#include "core/little_endian.h"
#include "files/crc32.h"
#include "core/machine_state.h"
#include "door/door_state.h"
#include "door/save_state.h"

namespace {

// The identity follows the 8-byte magic and the 4-byte version.
constexpr size_t IDENTITY_OFFSET = 12;
// With the layout's 20-byte identity, this offset is 32: the model in version 2, or the state size
// in version 1.
constexpr size_t MODEL_OFFSET = IDENTITY_OFFSET + CARTRIDGE_IDENTITY_SIZE;  // version 2
// Where the state starts: after its size, and in version 2 after the model.
size_t StateOffset(uint64_t version) { return MODEL_OFFSET + (version >= 2 ? 4 : 0) + 4; }
// Each change is an 8-byte write count followed by 1 key byte.
constexpr size_t CHANGE_SIZE = 9;
constexpr size_t CRC_SIZE = 4;
// After the state: start keys, change count, passes, hash, CRC.
constexpr size_t FIXED_TAIL = 1 + 8 + 8 + 8 + CRC_SIZE;

// Fills `why` only when the caller gave one, and always returns false, so each refusal is a single
// return.
bool Refuse(std::string* why, const std::string& reason) {
    if (why) *why = reason;
    return false;
}

std::string Truncated() { return "The recording is truncated: it ends before its last field."; }

}  // namespace

std::vector<uint8_t> EncodeRecording(const InputRecording& recording) {
    std::vector<uint8_t> out(RECORDING_MAGIC, RECORDING_MAGIC + sizeof RECORDING_MAGIC);
    // The Zolvo model keeps the version its recordings always had.
    bool namesModel = recording.Model != MODEL_ZOLVO;
    AppendLittleEndian(out, namesModel ? RECORDING_MODEL_FORMAT_VERSION : RECORDING_FORMAT_VERSION, 4);
    // The resize zero-fills from 12 to MODEL_OFFSET, and the next line writes the cartridge
    // identity into that gap in place.
    out.resize(MODEL_OFFSET);
    CartridgeIdentity(out.data() + IDENTITY_OFFSET);
    if (namesModel) AppendLittleEndian(out, recording.Model, 4);
    // The decoder reads this size back from the 4 bytes just before the state's offset.
    AppendLittleEndian(out, recording.State.size(), 4);
    out.insert(out.end(), recording.State.begin(), recording.State.end());
    out.push_back(recording.StartKeys);
    AppendLittleEndian(out, recording.Changes.size(), 8);
    for (const KeySighting& change : recording.Changes) {
        AppendLittleEndian(out, change.Write, 8);
        out.push_back(change.Keys);
    }
    AppendLittleEndian(out, recording.Passes, 8);
    AppendLittleEndian(out, recording.FrameHash, 8);
    // The CRC covers every byte written so far. The decoder recomputes it over size minus 4.
    AppendLittleEndian(out, Crc32(out.data(), out.size()), 4);
    return out;
}

bool DecodeRecording(const uint8_t* data, size_t size, InputRecording& out, std::string* why) {
    // Identity is compared against the running cartridge, so a recording cannot be checked without
    // one.
    if (Machine.RomImage == nullptr) return Refuse(why, "No cartridge is running, and a recording plays one.");
    if (size < sizeof RECORDING_MAGIC || std::memcmp(data, RECORDING_MAGIC, sizeof RECORDING_MAGIC) != 0)
        return Refuse(why, "This is not an input recording of this program.");
    // Passing the magic check only proves 8 bytes. Reading the version needs 12.
    if (size < 12) return Refuse(why, Truncated());
    uint64_t version = ReadLittleEndian(data + 8, 4);
    if (version < RECORDING_FORMAT_VERSION || version > RECORDING_MODEL_FORMAT_VERSION)
        return Refuse(why, "The recording has format version " + std::to_string(version) +
                               "; this program reads versions " + std::to_string(RECORDING_FORMAT_VERSION) + " to " +
                               std::to_string(RECORDING_MODEL_FORMAT_VERSION) + ".");
    const size_t stateOffset = StateOffset(version);
    // This guarantees the header fields and the CRC lie within the buffer: stateOffset is 36 for
    // version 1 and 40 for version 2.
    if (size < stateOffset + CRC_SIZE) return Refuse(why, Truncated());
    // The checksum first: every count below is then the writer's own.
    if (Crc32(data, size - CRC_SIZE) != ReadLittleEndian(data + size - CRC_SIZE, 4))
        return Refuse(why, "The recording is damaged: its checksum does not match its contents.");
    uint8_t identity[CARTRIDGE_IDENTITY_SIZE];
    CartridgeIdentity(identity);
    if (std::memcmp(data + IDENTITY_OFFSET, identity, CARTRIDGE_IDENTITY_SIZE) != 0) {
        char title[17] = {};
        // The 16 title bytes go into a 17-byte zeroed array, so the string ends even when all 16
        // bytes are non-zero.
        std::memcpy(title, data + IDENTITY_OFFSET + 4, 16);
        return Refuse(why, std::string("The recording belongs to another cartridge (\"") + title + "\").");
    }
    // Version 1 recordings were all made in the Zolvo model.
    uint64_t model = version >= 2 ? ReadLittleEndian(data + MODEL_OFFSET, 4) : uint64_t(MODEL_ZOLVO);
    if (model >= MODEL_COUNT)
        return Refuse(why, "The recording names machine model " + std::to_string(model) +
                               ", which this program does not have.");
    if (model != Machine.Model)
        return Refuse(why, "The recording was made in " + ModelInWords(uint8_t(model)) + "; the machine runs " +
                               ModelInWords(Machine.Model) + ".");
    out.Model = uint8_t(model);
    // Sizes are compared with what is left, never added to an offset first.
    size_t at = stateOffset;
    uint64_t stateSize = ReadLittleEndian(data + at - 4, 4);
    // Comparing against the remaining bytes avoids overflow from a huge stateSize. For example,
    // with size 100 and offset 40, a stateSize of 50 leaves 10 bytes, fewer than FIXED_TAIL's 29,
    // so the file is truncated.
    if (stateSize > size - at || size - at - stateSize < FIXED_TAIL) return Refuse(why, Truncated());
    out.State.assign(data + at, data + at + stateSize);
    at += size_t(stateSize);
    out.StartKeys = data[at++];
    uint64_t count = ReadLittleEndian(data + at, 8);
    at += 8;
    // The check above left at least 29 bytes after the state. Taking the start keys and count uses
    // 9, so at least 20 remain, and this subtraction cannot go below zero.
    size_t left = size - at - (8 + 8 + CRC_SIZE);  // the changes' bytes
    // Dividing rather than multiplying keeps a huge count from overflowing. With count 2, 18 bytes
    // are needed: a `left` of 19 passes this check but is refused below as too long.
    if (count > left / CHANGE_SIZE) return Refuse(why, Truncated());
    if (left != count * CHANGE_SIZE)
        return Refuse(why, "The recording is too long: bytes follow its last field.");
    out.Changes.clear();
    out.Changes.reserve(size_t(count));
    // Writes must rise strictly, so a repeated write count is refused as well as a backward one.
    for (uint64_t i = 0; i < count; ++i, at += CHANGE_SIZE) {
        KeySighting change{ReadLittleEndian(data + at, 8), data[at + 8]};
        if (!out.Changes.empty() && change.Write <= out.Changes.back().Write)
            return Refuse(why, "The recording is damaged: its key changes are out of order.");
        out.Changes.push_back(change);
    }
    // The passes and the hash are the 16 bytes just before the CRC.
    out.Passes = ReadLittleEndian(data + at, 8);
    out.FrameHash = ReadLittleEndian(data + at + 8, 8);
    return true;
}
