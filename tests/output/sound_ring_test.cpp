// The producer/consumer sample ring: order, capacity, wrap-around, and two
// threads at once.
#include "output/sound_ring.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

// Worked trace with capacity N: pushing values 0..N+9 keeps N. Popping 100 frees the front. The
// push from value 1000 then fits only 100, written across the end of storage. The final pop gives
// 100..N-1 first and then 1000..1099.
TEST(SoundRing, KeepsOrderAcrossTheWrapAndRefusesWhatDoesNotFit) {
    auto ring = std::make_unique<SoundRing>();
    std::vector<int16_t> block(SOUND_RING_CAPACITY + 10), out(SOUND_RING_CAPACITY + 10);
    for (size_t i = 0; i < block.size(); ++i) block[i] = int16_t(i);
    EXPECT_EQ(PushSoundSamples(*ring, block.data(), block.size()), SOUND_RING_CAPACITY);  // full
    EXPECT_EQ(PushSoundSamples(*ring, block.data(), 1), 0u);
    EXPECT_EQ(PopSoundSamples(*ring, out.data(), 100), 100u);
    EXPECT_EQ(out[99], 99);
    EXPECT_EQ(PushSoundSamples(*ring, block.data() + 1000, 150), 100u);  // 100 slots freed, across the end
    EXPECT_EQ(SoundRingFill(*ring), SOUND_RING_CAPACITY);
    EXPECT_EQ(PopSoundSamples(*ring, out.data(), out.size()), SOUND_RING_CAPACITY);
    EXPECT_EQ(out[0], 100);
    EXPECT_EQ(out[SOUND_RING_CAPACITY - 101], int16_t(SOUND_RING_CAPACITY - 1));
    EXPECT_EQ(out[SOUND_RING_CAPACITY - 100], 1000);
    EXPECT_EQ(out[SOUND_RING_CAPACITY - 1], 1099);
    EXPECT_EQ(PopSoundSamples(*ring, out.data(), 1), 0u);
}

// The producer advances `next` only by what the ring accepted, so on a full ring it retries the
// rest. With 257-sample pushes against 300-sample pops, block edges and the wrap keep falling at
// different places.
TEST(SoundRing, ProducerAndConsumerThreadsSeeEverySampleOnce) {
    auto ring = std::make_unique<SoundRing>();
    constexpr int TOTAL = 300000;
    std::thread producer([&] {
        int16_t block[257];
        int next = 0;
        while (next < TOTAL) {
            int n = std::min(257, TOTAL - next);
            for (int i = 0; i < n; ++i) block[i] = int16_t(next + i);
            next += int(PushSoundSamples(*ring, block, size_t(n)));
        }
    });
    int expected = 0, wrong = 0;
    int16_t out[300];
    while (expected < TOTAL) {
        size_t got = PopSoundSamples(*ring, out, 300);
        // The int16_t cast wraps past 32767 just as the producer's int16_t(next + i) does, so both
        // sides compare the same values.
        for (size_t i = 0; i < got; ++i) wrong += out[i] != int16_t(expected++);
    }
    producer.join();
    EXPECT_EQ(wrong, 0);
}
