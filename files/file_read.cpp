#include "files/file_read.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

bool ReadFileBounded(const char* path, size_t limit, std::vector<uint8_t>& out, std::string* error) {
    out.clear();
    FILE* file = std::fopen(path, "rb");
    if (!file) {
        *error = std::strerror(errno);
        return false;
    }
    uint8_t buffer[65536];
    size_t got;
    while (out.size() <= limit && (got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        out.insert(out.end(), buffer, buffer + got);
    bool failed = std::ferror(file) != 0;
    int readErrno = errno;
    std::fclose(file);
    if (failed) *error = std::strerror(readErrno);
    return !failed;
}
