// A lock-free ring with one producer thread and one consumer thread: the
// only way the link's threads hand each other messages. The producer writes
// an entry, then publishes it by storing Tail (release); the consumer reads
// Tail (acquire) before the entry, and gives the slot back by storing Head.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

template <typename Entry, size_t Capacity>
struct SpscRing {
    static_assert((Capacity & (Capacity - 1)) == 0, "a power of two");
    Entry Slots[Capacity] = {};
    std::atomic<uint32_t> Head{0};  // written by the consumer
    std::atomic<uint32_t> Tail{0};  // written by the producer
};

// Producer: false, nothing written, when the ring is full.
template <typename Entry, size_t Capacity>
bool PushRing(SpscRing<Entry, Capacity>& ring, const Entry& entry) {
    uint32_t tail = ring.Tail.load(std::memory_order_relaxed);
    if (tail - ring.Head.load(std::memory_order_acquire) >= Capacity) return false;
    ring.Slots[tail & (Capacity - 1)] = entry;
    ring.Tail.store(tail + 1, std::memory_order_release);
    return true;
}

// Consumer: false when the ring is empty.
template <typename Entry, size_t Capacity>
bool PopRing(SpscRing<Entry, Capacity>& ring, Entry& entry) {
    uint32_t head = ring.Head.load(std::memory_order_relaxed);
    if (head == ring.Tail.load(std::memory_order_acquire)) return false;
    entry = ring.Slots[head & (Capacity - 1)];
    ring.Head.store(head + 1, std::memory_order_release);
    return true;
}
