// Replacing a file whole: temporary file, sync, rename, sync of the folder.
#include "files/file_replace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

std::string FolderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool WriteAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        size -= size_t(written);
    }
    return true;
}

}  // namespace

bool ReplaceFile(const std::string& path, const uint8_t* data, size_t size, std::string* error,
                 bool stopBeforeRename) {
    std::string temp = path + ".tmp";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        *error = std::strerror(errno);
        return false;
    }
    bool ok = WriteAll(fd, data, size) && ::fsync(fd) == 0;
    int savedErrno = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        savedErrno = errno;
    }
    if (ok && stopBeforeRename) return true;  // the "crash": temp left behind
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        savedErrno = errno;
    }
    if (!ok) {
        *error = std::strerror(savedErrno);
        ::unlink(temp.c_str());
        return false;
    }
    // Make the rename itself durable. The new file is in place either way, so a
    // folder that cannot be synced is no reason to call the save failed.
    int folder = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}


bool WriteNumberedFile(const std::string& stem, const char* extension, const uint8_t* data, size_t size,
                       std::string* path, std::string* error) {
    // Written and synced under a temporary name, then linked to the number:
    // link() never replaces a file, and the name appears only when whole.
    std::string temp = stem + extension + ".tmp";
    if (!ReplaceFile(temp, data, size, error)) return false;
    bool linked = false;
    for (int number = 1; number <= 9999 && !linked; ++number) {
        char suffix[8];
        std::snprintf(suffix, sizeof suffix, "-%04d", number);
        *path = stem + suffix + extension;
        if (::link(temp.c_str(), path->c_str()) == 0) {
            linked = true;
        } else if (errno != EEXIST) {
            *error = std::strerror(errno);
            break;
        }
    }
    if (!linked && error->empty()) *error = "every number up to 9999 is taken";
    ::unlink(temp.c_str());
    return linked;
}
