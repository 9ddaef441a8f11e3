// Replacing a file without ever leaving it half written: battery saves and
// machine states both go through here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Replaces `path` with `data`: a temporary file in the same folder is written
// and synced, renamed over the old file, and the folder is synced, so that a
// crash at any point leaves either the old file or the new one, whole. On
// failure returns false with the reason in `error`; the old file is untouched.
// `stopBeforeRename` is a test hook: the write stops after the temporary file
// is synced, as if the program died before renaming it.
bool ReplaceFile(const std::string& path, const uint8_t* data, size_t size, std::string* error,
                 bool stopBeforeRename = false);

// Writes `data` as a new file `<stem>-NNNN<extension>` with the first number
// from 0001 to 9999 not taken, whole or not at all, never over an existing
// file (even one that appears meanwhile). `path` gets the name written.
bool WriteNumberedFile(const std::string& stem, const char* extension, const uint8_t* data, size_t size,
                       std::string* path, std::string* error);
