/*
 * Reads a cartridge's bytes from disk, choosing the archive reader or a plain bounded read by the
 * path's extension, and turns any failure reason into one refusal message that names the file.
 */
#include "files/cartridge_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "files/cartridge_archive.h"
#include "files/file_read.h"
#include "memory/cartridge.h"  // RefusalMessage

namespace {

// Reads at most `limit` bytes from the start of the file; on failure `error`
// says why, to follow "Cannot load <name>: ".
bool ReadFileStart(const char* path, size_t limit, std::vector<uint8_t>& out, std::string* error) {
    std::string reason;
    FileReadResult read = ReadFileBounded(path, limit, out, &reason);
    if (read == FILE_READ_FAILED) reason = "it cannot be read (" + reason + ")";
    if (read != FILE_READ) {
        if (error) *error = reason;
        return false;
    }
    // ReadFileBounded gives limit + 1 bytes for a longer file; dropping the extra byte keeps only
    // the file's start instead of refusing it as too large.
    if (out.size() > limit) out.resize(limit);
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
    // Each branch above leaves its own reason: empty path, the system's error, a folder, or what
    // the archive or file read reported.
    if (why) *why = RefusalMessage(path, reason);
    return false;
}

