// Cartridges kept in archives: .zip, .7z and .gz files, read with libarchive.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The largest cartridge there is; an archive entry above it is refused while
// it is being unpacked, before it is read whole.
constexpr size_t LARGEST_ARCHIVE_ENTRY = 8 * 1024 * 1024;

// Whether the path names an archive by its extension (.zip, .7z, .gz, in any
// letter case).
bool IsArchivePath(const std::string& path);

// Unpacks the cartridge in the archive at `path`: the first entry whose name
// ends in .gb, .gbc or .cgb (any case), or for .gz the single stream inside.
// The entry is read to its end, so that its checksum is checked, but only its
// first `limit` bytes are kept in `out`. On failure returns false with the
// reason in `reason`, worded to follow "Cannot load <name>: ".
bool ReadArchivedCartridge(const char* path, size_t limit, std::vector<uint8_t>& out, std::string* reason);
