// The archive reader: libarchive does the unpacking and the checks of each
// format; this file picks the entry and bounds what is read.
#include "files/cartridge_archive.h"

#include <archive.h>
#include <archive_entry.h>

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>

#include "core/little_endian.h"
#include "files/crc32.h"

namespace {

std::string LowerCase(std::string text) {
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool EndsWith(const std::string& text, const char* end) {
    std::string tail = end;
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

bool IsGzipPath(const std::string& path) { return EndsWith(LowerCase(path), ".gz"); }

bool IsCartridgeName(const char* name) {
    if (name == nullptr) return false;
    std::string lower = LowerCase(name);
    return EndsWith(lower, ".gb") || EndsWith(lower, ".gbc") || EndsWith(lower, ".cgb");
}

using ArchiveHandle = std::unique_ptr<archive, decltype(&archive_read_free)>;

// A reader for the kind the name says: a .gz file is one compressed stream
// (libarchive's "raw" format), the others are archives of entries.
ArchiveHandle OpenReader(const std::string& path) {
    ArchiveHandle reader(archive_read_new(), archive_read_free);
    if (!reader) return reader;
    if (IsGzipPath(path)) {
        archive_read_support_filter_gzip(reader.get());
        archive_read_support_format_raw(reader.get());
    } else {
        archive_read_support_filter_all(reader.get());
        archive_read_support_format_zip(reader.get());
        archive_read_support_format_7zip(reader.get());
    }
    return reader;
}

std::string Damaged(archive* reader) {
    const char* detail = archive_error_string(reader);
    return std::string("the archive is damaged or not an archive (") + (detail ? detail : "unknown error") + ")";
}

std::string TooLarge(const std::string& entry) {
    return "its cartridge \"" + entry + "\" is larger than " + std::to_string(LARGEST_ARCHIVE_ENTRY / (1024 * 1024)) +
           " MB, the largest cartridge there is";
}

// libarchive's gzip reader does not check the stream's CRC-32, so the reader
// does: a gzip file ends with the CRC-32 of what it holds and its size modulo
// 2^32, both little-endian.
bool GzipTrailerMatches(const char* path, uint32_t crc, uint64_t size) {
    FILE* file = std::fopen(path, "rb");
    if (!file) return false;
    uint8_t trailer[8];
    bool read = std::fseek(file, -8, SEEK_END) == 0 && std::fread(trailer, 1, 8, file) == 8;
    std::fclose(file);
    if (!read) return false;
    return ReadLittleEndian32(trailer) == crc && ReadLittleEndian32(trailer + 4) == uint32_t(size);
}

// Reads the current entry to its end, keeping `limit` bytes and refusing it
// as soon as it passes LARGEST_ARCHIVE_ENTRY. `crc` gets the CRC-32 of all of it.
bool ReadEntry(archive* reader, const std::string& entry, size_t limit, std::vector<uint8_t>& out,
               std::string& reason, uint32_t& crc, uint64_t& total) {
    out.clear();
    out.reserve(std::min(limit, size_t(1024 * 1024)));
    uint8_t buffer[65536];
    total = 0;
    crc = 0;
    for (;;) {
        la_ssize_t got = archive_read_data(reader, buffer, sizeof buffer);
        if (got == 0) return true;
        // A warning here is a failed check (a wrong CRC): the bytes are not the cartridge's.
        if (got < 0) {
            reason = Damaged(reader);
            return false;
        }
        total += size_t(got);
        crc = Crc32(buffer, size_t(got), crc);
        if (total > LARGEST_ARCHIVE_ENTRY) {
            reason = TooLarge(entry);
            return false;
        }
        size_t keep = std::min(size_t(got), limit - std::min(limit, out.size()));
        out.insert(out.end(), buffer, buffer + keep);
    }
}

}  // namespace

bool IsArchivePath(const std::string& path) {
    std::string lower = LowerCase(path);
    return EndsWith(lower, ".zip") || EndsWith(lower, ".7z") || EndsWith(lower, ".gz");
}

bool ReadArchivedCartridge(const char* path, size_t limit, std::vector<uint8_t>& out, std::string* reason) {
    std::string why;
    ArchiveHandle reader = OpenReader(path);
    bool gzip = IsGzipPath(path);
    struct stat info;
    if (stat(path, &info) == 0 && info.st_size == 0) {
        why = "the file is empty";
    } else if (!reader) {
        why = "out of memory";
    } else if (archive_read_open_filename(reader.get(), path, 65536) != ARCHIVE_OK) {
        why = Damaged(reader.get());
    } else {
        for (;;) {
            archive_entry* entry = nullptr;
            int status = archive_read_next_header(reader.get(), &entry);
            if (status == ARCHIVE_EOF) {
                why = gzip ? "the compressed file is empty" : "the archive holds no .gb, .gbc or .cgb file";
                break;
            }
            if (status < ARCHIVE_WARN) {  // a warning about an entry's name or times is no harm
                why = Damaged(reader.get());
                break;
            }
            if (gzip && archive_filter_code(reader.get(), 0) != ARCHIVE_FILTER_GZIP) {
                why = "it is not a gzip-compressed file";
                break;
            }
            const char* name = archive_entry_pathname(entry);
            if (!gzip && !IsCartridgeName(name)) continue;
            std::string shown = name ? name : "";
            if (archive_entry_size_is_set(entry) && archive_entry_size(entry) > la_int64_t(LARGEST_ARCHIVE_ENTRY)) {
                why = TooLarge(shown);
                break;
            }
            uint32_t crc = 0;
            uint64_t size = 0;
            if (!ReadEntry(reader.get(), shown, limit, out, why, crc, size)) break;
            if (!gzip || GzipTrailerMatches(path, crc, size)) return true;
            why = "its checksum does not match what it holds: the file is damaged";
            break;
        }
    }
    if (reason) *reason = why;
    out.clear();
    return false;
}
