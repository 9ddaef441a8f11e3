// A file path or a caption handed between two threads without locks, with
// one writer: the door publishes the running cartridge's file this way, and
// hosts use it for their own paths and captions.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

// The longest path kept, in bytes, terminating NUL included: a longer one is
// refused, never cut short.
constexpr size_t PATH_CAPACITY = 4096;

// Every character is an atomic, and a sequence counter lets the reader retry
// a copy that overlapped a write (even = stable, odd = being written).
struct SharedPath {
    std::atomic<uint32_t> Sequence{0};
    std::atomic<char> Text[PATH_CAPACITY] = {};
};

// Stores `path`; returns false (and leaves the old value) if it does not fit.
bool StoreSharedPath(SharedPath& target, const char* path);
// Copies a consistent snapshot into `out`, which holds PATH_CAPACITY bytes.
void LoadSharedPath(const SharedPath& source, char* out);
