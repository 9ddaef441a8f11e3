// Reading a file that the program did not write itself, with a bound: states,
// recordings, cartridges, patches, cheat lists and battery saves all come in
// here, so that no file, however large, is read past what its reader takes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum FileReadResult : uint8_t {
    FILE_READ,         // `out` holds the file, or its first `limit` + 1 bytes
    FILE_MISSING,      // there is no such file
    FILE_UNOPENED,     // it is there, but cannot be opened
    FILE_READ_FAILED,  // a read failed part-way
};

// Reads the file into `out`, at most `limit` + 1 bytes: a file longer than
// `limit` gives `limit` + 1 bytes, so the caller can call it too long (or
// keep its start) without it being read to its end. On anything but
// FILE_READ, `error` gets the system's reason and `out` is empty.
FileReadResult ReadFileBounded(const char* path, size_t limit, std::vector<uint8_t>& out, std::string* error);
