/*
 * A lock-free path for one writer: a store makes the counter odd, copies the characters with their
 * NUL and makes it even again, and a load copies and retries until the counter was even and
 * unchanged across its copy, so a copy torn by a write is never returned.
 */
#include "door/shared_path.h"

#include <cstring>

bool StoreSharedPath(SharedPath& target, const char* path) {
    size_t length = std::strlen(path);
    if (length >= PATH_CAPACITY) return false;  // never cut a path short
    uint32_t sequence = target.Sequence.load(std::memory_order_relaxed);
    target.Sequence.store(sequence + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    for (size_t i = 0; i <= length; ++i) target.Text[i].store(path[i], std::memory_order_relaxed);
    target.Sequence.store(sequence + 2, std::memory_order_release);
    return true;
}

void LoadSharedPath(const SharedPath& source, char* out) {
    for (;;) {
        uint32_t before = source.Sequence.load(std::memory_order_acquire);
        if (before & 1) continue;  // a write is under way
        size_t i = 0;
        for (; i + 1 < PATH_CAPACITY; ++i) {
            out[i] = source.Text[i].load(std::memory_order_relaxed);
            if (out[i] == '\0') break;
        }
        out[PATH_CAPACITY - 1] = '\0';
        std::atomic_thread_fence(std::memory_order_acquire);
        // A different counter means a store overlapped this copy, so it is taken again.
        if (source.Sequence.load(std::memory_order_relaxed) == before) return;
    }
}
