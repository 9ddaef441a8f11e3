// What the three patch formats share (their frame check), and the choice and
// reading of a patch file.
#include "files/rom_patch.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "files/crc32.h"
#include "files/file_read.h"

namespace {

// Larger than any patch of an 8 MB cartridge needs (an IPS patch of every byte
// is under 8.7 MB); a larger file is refused unread.
constexpr size_t LARGEST_PATCH_FILE = 16 * 1024 * 1024;

// True only for an existing regular file, so a folder that happens to carry a patch's name is
// passed over.
bool IsFile(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Lowercased text after the last dot, so "Game.BPS" gives "bps"; empty when there is no dot or the
// dot lies before the last slash, as in "dir.v2/patch".
std::string Extension(const std::string& path) {
    size_t dot = path.find_last_of('.');
    size_t slash = path.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string extension = path.substr(dot + 1);
    for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

bool ReadPatchBytes(const std::string& path, std::vector<uint8_t>& bytes, std::string& why) {
    std::string error;
    FileReadResult read = ReadFileBounded(path.c_str(), LARGEST_PATCH_FILE, bytes, &error);
    if (read == FILE_READ_FAILED)
        why = "it cannot be read";
    else if (read != FILE_READ)
        why = error;
    else if (bytes.size() > LARGEST_PATCH_FILE)
        why = "it is larger than 16 MB";
    // Success is judged by `why` alone, so it must arrive empty; ApplyPatchFile passes a fresh
    // string.
    return why.empty();
}

}  // namespace

bool PrepareTarget(Bytes source, uint64_t sourceSize, uint64_t targetSize, std::vector<uint8_t>& target,
                   std::string& why) {
    // The size the patch declares must be the cartridge's own, e.g. 524288 against a 1048576-byte
    // image is refused, naming both numbers.
    if (sourceSize != source.size()) {
        why = "it is for a cartridge of " + std::to_string(sourceSize) + " bytes, not " + std::to_string(source.size());
        return false;
    }
    if (targetSize > LARGEST_PATCHED_ROM) {
        why = "it writes past 8 MB, the largest cartridge";
        return false;
    }
    // Zero-filled, so any byte no action writes reads 0x00.
    target.assign(size_t(targetSize), 0x00);
    return true;
}

bool CheckPatchFrame(Bytes source, Bytes patch, const char* magic, size_t minimum, std::string& why) {
    if (patch.size() < 4 || std::memcmp(patch.data(), magic, 4) != 0) {
        why = std::string("it does not start with \"") + magic + "\"";
        return false;
    }
    if (patch.size() < minimum) {
        why = "it is truncated: shorter than the smallest patch";
        return false;
    }
    // The last 12 bytes are three CRC-32s: source at `end`, target at `end + 4`, patch at `end +
    // 8`. Both callers' minimums exceed 12, so this cannot wrap.
    size_t end = patch.size() - 12;
    // The patch's own checksum is checked before the source's, so a damaged file is reported as
    // damaged rather than as meant for another cartridge.
    if (Crc32(patch.data(), patch.size() - 4) != ReadLittleEndian32(patch.data() + end + 8)) {
        why = "its own checksum is wrong: the patch file is damaged";
        return false;
    }
    if (Crc32(source.data(), source.size()) != ReadLittleEndian32(patch.data() + end)) {
        why = "it is for another cartridge (the cartridge's checksum does not match)";
        return false;
    }
    return true;
}

std::string PatchFileFor(const std::string& stem, const std::string& chosen, std::string& note) {
    // An explicit choice is returned without checking that it exists; a missing file is refused
    // later, when it is read.
    if (!chosen.empty()) return chosen;
    std::string found;
    // The order sets priority: with "game.ups" and "game.ips" present, "game.ups" is returned and
    // a note names "game.ips" as left aside.
    for (const char* extension : {".bps", ".ups", ".ips"}) {
        std::string candidate = stem + extension;
        if (!IsFile(candidate)) continue;
        if (found.empty())
            found = candidate;
        else
            note += "The patch \"" + candidate + "\" is left aside: \"" + found + "\" is applied.\n";
    }
    return found;
}

bool ApplyPatchFile(const std::string& patchPath, std::vector<uint8_t>& image, std::string& why) {
    std::vector<uint8_t> patch, patched;
    std::string reason;
    // The result goes into `patched`, so `image` stays untouched on any refusal and is swapped in
    // only on success.
    if (ReadPatchBytes(patchPath, patch, reason)) {
        std::string kind = Extension(patchPath);
        bool applied = false;
        if (kind == "ips")
            applied = ApplyIpsPatch(image, patch, patched, reason);
        else if (kind == "ups")
            applied = ApplyUpsPatch(image, patch, patched, reason);
        else if (kind == "bps")
            applied = ApplyBpsPatch(image, patch, patched, reason);
        else
            reason = "its name does not end in .ips, .ups or .bps";
        if (applied) {
            image.swap(patched);
            return true;
        }
    }
    // Read failures and format refusals alike end here, with the reason set inside one sentence.
    why = "The patch \"" + patchPath + "\" is refused: " + reason + ". The cartridge loads unpatched.";
    return false;
}
