#include "files/cartridge_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "files/cartridge_archive.h"
#include "memory/cartridge.h"  // RefusalMessage

namespace {

// Reads at most `limit` bytes from the start of the file; on failure `error`
// says why, to follow "Cannot load <name>: ".
bool ReadFileStart(const char* path, size_t limit, std::vector<uint8_t>& out, std::string* error) {
    FILE* file = std::fopen(path, "rb");
    if (!file) {
        if (error) *error = std::strerror(errno);
        return false;
    }
    out.resize(limit);
    size_t got = std::fread(out.data(), 1, limit, file);
    bool failed = std::ferror(file) != 0;
    int readErrno = errno;
    std::fclose(file);
    if (failed) {
        if (error) *error = std::string("it cannot be read (") + std::strerror(readErrno) + ")";
        return false;
    }
    out.resize(got);
    return true;
}

}  // namespace

bool ReadCartridgeFile(const char* path, size_t limit, std::vector<uint8_t>& out, std::string* why) {
    struct stat info;
    std::string reason;
    if (path[0] == '\0')
        reason = "no file was given";
    else if (stat(path, &info) != 0)
        reason = std::strerror(errno);
    else if (S_ISDIR(info.st_mode))
        reason = "it is a folder, not a cartridge file";
    else if (IsArchivePath(path) ? ReadArchivedCartridge(path, limit, out, &reason)
                                 : ReadFileStart(path, limit, out, &reason))
        return true;
    if (why) *why = RefusalMessage(path, reason);
    return false;
}

