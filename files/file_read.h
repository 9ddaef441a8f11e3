// Reading a whole file that the program did not write itself, with a bound:
// states, recordings and other files a player hands over.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Reads the file into `out`, but never much more than `limit` bytes: a longer
// file gives more than `limit` bytes (so the caller can call it too long)
// without being read to its end. False with the system's reason in `error`
// when it cannot be opened or read.
bool ReadFileBounded(const char* path, size_t limit, std::vector<uint8_t>& out, std::string* error);
