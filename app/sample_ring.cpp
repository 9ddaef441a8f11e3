// The ring's two sides. Each side stores only its own position and loads the
// other's with acquire, so the frames between them belong to one side at a time.
#include "app/sample_ring.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint64_t MASK = RING_FRAMES - 1;

// Where the consumer really stands: stale frames count as read.
uint64_t ConsumerPosition(const SampleRing& ring) {
    return std::max(ring.Read.load(std::memory_order_relaxed), ring.StaleBelow.load(std::memory_order_acquire));
}

// The ring's frames from `position` on: a first piece up to the ring's end,
// and the rest from its start.
size_t FirstPiece(uint64_t position, size_t count) { return std::min(count, RING_FRAMES - size_t(position & MASK)); }

void CopyIn(SampleRing& ring, uint64_t position, const int16_t* frames, size_t count) {
    if (count == 0) return;
    size_t first = FirstPiece(position, count);
    std::memcpy(ring.Samples + (position & MASK) * 2, frames, first * 2 * sizeof(int16_t));
    std::memcpy(ring.Samples, frames + first * 2, (count - first) * 2 * sizeof(int16_t));
}

void CopyOut(const SampleRing& ring, uint64_t position, int16_t* frames, size_t count) {
    if (count == 0) return;
    size_t first = FirstPiece(position, count);
    std::memcpy(frames, ring.Samples + (position & MASK) * 2, first * 2 * sizeof(int16_t));
    std::memcpy(frames + first * 2, ring.Samples, (count - first) * 2 * sizeof(int16_t));
}

}  // namespace

size_t RingFill(const SampleRing& ring) {
    uint64_t written = ring.Written.load(std::memory_order_acquire);
    uint64_t read = std::max(ring.Read.load(std::memory_order_acquire), ring.StaleBelow.load(std::memory_order_acquire));
    return written > read ? size_t(written - read) : 0;
}

size_t RingWrite(SampleRing& ring, const int16_t* frames, size_t count) {
    uint64_t written = ring.Written.load(std::memory_order_relaxed);
    uint64_t read = ring.Read.load(std::memory_order_acquire);  // its frames are free after this
    size_t space = RING_FRAMES - size_t(written - read);
    count = std::min(count, space);
    CopyIn(ring, written, frames, count);
    ring.Written.store(written + count, std::memory_order_release);
    return count;
}

void RingMarkStale(SampleRing& ring) {
    ring.StaleBelow.store(ring.Written.load(std::memory_order_relaxed), std::memory_order_release);
}

size_t RingRead(SampleRing& ring, int16_t* frames, size_t count) {
    uint64_t read = ConsumerPosition(ring);
    uint64_t written = ring.Written.load(std::memory_order_acquire);  // its frames are complete
    count = std::min(count, size_t(written - read));
    CopyOut(ring, read, frames, count);
    ring.Read.store(read + count, std::memory_order_release);
    return count;
}

void RingDrain(SampleRing& ring) {
    ring.Read.store(ring.Written.load(std::memory_order_acquire), std::memory_order_release);
}

void RingReset(SampleRing& ring) {
    ring.Written.store(0);
    ring.Read.store(0);
    ring.StaleBelow.store(0);
}
