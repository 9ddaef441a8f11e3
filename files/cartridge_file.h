// Reading a cartridge file from disk, bare or inside an archive.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Reads at most `limit` bytes of the file, or of the cartridge inside it when
// it is an archive (files/cartridge_archive.h). On failure returns false with
// the refusal message (naming the file) in `why`; a folder or a missing file
// is refused before anything is read.
bool ReadCartridgeFile(const char* path, size_t limit, std::vector<uint8_t>& out, std::string* why);
