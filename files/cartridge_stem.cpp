/*
 * Strips a cartridge path's extension, and for an archive also a cartridge extension just before
 * it.
 */
#include "files/cartridge_stem.h"

#include <cctype>

namespace {

// Where the path's last extension starts (its dot), or npos for none.
size_t ExtensionDot(const std::string& path) {
    size_t slash = path.find_last_of('/');
    size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    size_t dot = path.find_last_of('.');
    // One test covers both cases: in "/g/.hidden" the dot sits at nameStart, and a dot in a
    // folder's name lies before it.
    if (dot == std::string::npos || dot <= nameStart) return std::string::npos;
    return dot;
}

bool ExtensionIs(const std::string& path, size_t dot, const char* const* names) {
    std::string extension;
    for (size_t i = dot + 1; i < path.size(); ++i) extension += char(std::tolower(static_cast<unsigned char>(path[i])));
    for (; *names; ++names)
        if (extension == *names) return true;
    return false;
}

constexpr const char* ARCHIVE_EXTENSIONS[] = {"zip", "7z", "gz", nullptr};
constexpr const char* CARTRIDGE_EXTENSIONS[] = {"gb", "gbc", "cgb", nullptr};

}  // namespace

std::string CartridgeStem(const std::string& romPath) {
    size_t dot = ExtensionDot(romPath);
    if (dot == std::string::npos) return romPath;
    std::string stem = romPath.substr(0, dot);
    if (!ExtensionIs(romPath, dot, ARCHIVE_EXTENSIONS)) return stem;
    size_t inner = ExtensionDot(stem);
    // "game.gb.gz" leaves the stem "game.gb", whose cartridge extension goes too, giving "game";
    // "game.v1.zip" keeps "game.v1".
    if (inner != std::string::npos && ExtensionIs(stem, inner, CARTRIDGE_EXTENSIONS)) return stem.substr(0, inner);
    return stem;
}
