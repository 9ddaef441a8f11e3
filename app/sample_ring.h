// A lock-free ring of stereo int16 frames from one producer thread (the
// emulation thread) to one consumer thread (the sound device's callback).
// Positions count frames from the start and never wrap; the ring index is the
// position modulo the capacity. The producer publishes frames with a release
// store of Written, the consumer frees them with a release store of Read, so
// neither side ever sees a frame half written.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

constexpr size_t RING_FRAMES = 8192;  // a power of two: 186 ms at 44100 Hz
static_assert((RING_FRAMES & (RING_FRAMES - 1)) == 0, "the ring's index is a mask");

struct SampleRing {
    int16_t Samples[RING_FRAMES * 2] = {};   // left, right
    std::atomic<uint64_t> Written{0};     // producer: frames written so far
    std::atomic<uint64_t> Read{0};        // consumer: frames read or dropped so far
    std::atomic<uint64_t> StaleBelow{0};  // producer: frames before this are never played
};

// Frames waiting for the consumer (either side; the producer's figure may
// still count frames the consumer is about to drop as stale).
size_t RingFill(const SampleRing& ring);

// Producer. Copies up to `count` frames in; returns how many fit.
size_t RingWrite(SampleRing& ring, const int16_t* frames, size_t count);
// Producer: everything written so far is out of date (another format, or a
// stretch of sound the player no longer wants); the consumer drops it.
void RingMarkStale(SampleRing& ring);

// Consumer. Drops stale frames, then copies up to `count` frames out; returns
// how many it copied.
size_t RingRead(SampleRing& ring, int16_t* frames, size_t count);
// Consumer: drops every frame written so far.
void RingDrain(SampleRing& ring);

// Empties the ring. Only while neither side uses it.
void RingReset(SampleRing& ring);
