/*
 * Reads a file in 64 KB pieces up to one byte past a bound, telling a missing file from one that
 * cannot be opened or read.
 */
#include "files/file_read.h"

#include <cerrno>
#include <cstdio>
#include <algorithm>
#include <cstring>

FileReadResult ReadFileBounded(const char* path, size_t limit, std::vector<uint8_t>& out, std::string* error) {
    out.clear();
    FILE* file = std::fopen(path, "rb");
    if (!file) {
        int openErrno = errno;
        if (error) *error = std::strerror(openErrno);
        return openErrno == ENOENT ? FILE_MISSING : FILE_UNOPENED;
    }
    // In pieces, so that a small file never costs a buffer of the bound's size.
    uint8_t buffer[65536];
    // The one extra byte lets callers tell a file of exactly `limit` bytes from a longer one.
    size_t wanted = limit + 1;
    size_t got = 0;
    while (out.size() < wanted && (got = std::fread(buffer, 1, std::min(sizeof buffer, wanted - out.size()), file)) > 0)
        out.insert(out.end(), buffer, buffer + got);
    bool failed = std::ferror(file) != 0;
    // Taken before fclose, which may set errno itself.
    int readErrno = errno;
    std::fclose(file);
    if (!failed) return FILE_READ;
    out.clear();
    if (error) *error = std::strerror(readErrno);
    return FILE_READ_FAILED;
}
