// A lock-free ring of int16 samples between one producer (the emulation thread,
// after ReadSoundFrames) and one consumer (an audio callback). Each side moves
// only its own counter; the release on it publishes the samples it wrote or
// frees the slots it read.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>

constexpr uint32_t SOUND_RING_CAPACITY = 16384;  // samples; a power of two

struct SoundRing {
    std::atomic<uint32_t> Written{0};  // samples pushed so far (producer)
    std::atomic<uint32_t> Read{0};     // samples popped so far (consumer)
    int16_t Samples[SOUND_RING_CAPACITY] = {};
};

// Producer: copies as many of `count` samples as fit; returns how many.
inline size_t PushSoundSamples(SoundRing& ring, const int16_t* samples, size_t count) {
    uint32_t written = ring.Written.load(std::memory_order_relaxed);
    uint32_t free = SOUND_RING_CAPACITY - (written - ring.Read.load(std::memory_order_acquire));
    size_t n = std::min<size_t>(count, free);
    for (size_t i = 0; i < n; ++i) ring.Samples[(written + i) & (SOUND_RING_CAPACITY - 1)] = samples[i];
    ring.Written.store(written + uint32_t(n), std::memory_order_release);
    return n;
}

// Consumer: moves up to `count` samples into `out`; returns how many.
inline size_t PopSoundSamples(SoundRing& ring, int16_t* out, size_t count) {
    uint32_t read = ring.Read.load(std::memory_order_relaxed);
    uint32_t available = ring.Written.load(std::memory_order_acquire) - read;
    size_t n = std::min<size_t>(count, available);
    for (size_t i = 0; i < n; ++i) out[i] = ring.Samples[(read + i) & (SOUND_RING_CAPACITY - 1)];
    ring.Read.store(read + uint32_t(n), std::memory_order_release);
    return n;
}

// Samples waiting (either side; exact on the producer's side as a lower bound
// of the free space, on the consumer's as a lower bound of what it can pop).
inline size_t SoundRingFill(const SoundRing& ring) {
    return ring.Written.load(std::memory_order_acquire) - ring.Read.load(std::memory_order_acquire);
}
