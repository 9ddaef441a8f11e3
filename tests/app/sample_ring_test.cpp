// The ring from the emulation thread to the sound device: frames come out in
// order and whole across the wrap, never more than fit, stale frames are never
// played, and a drain empties it; one test runs both sides on two threads.
#include <QTest>

#include <thread>
#include <vector>

#include "app/sample_ring.h"

namespace {

// Frames numbered from `first`: left = n, right = -n (as int16).
std::vector<int16_t> Numbered(int first, int count) {
    std::vector<int16_t> frames;
    for (int n = first; n < first + count; ++n) {
        frames.push_back(int16_t(n));
        frames.push_back(int16_t(-n));
    }
    return frames;
}

SampleRing Ring;

}  // namespace

class SampleRingTest : public QObject {
    Q_OBJECT

private slots:
    void init() { RingReset(Ring); }

    void framesComeOutInOrderAcrossTheWrap() {
        std::vector<int16_t> out(RING_FRAMES * 2);
        int next = 0;
        // Uneven pieces, so that writes and reads straddle the ring's end.
        for (int round = 0; round < 5; ++round) {
            int count = int(RING_FRAMES) / 3 + round * 7;
            QCOMPARE(RingWrite(Ring, Numbered(next, count).data(), size_t(count)), size_t(count));
            QCOMPARE(RingFill(Ring), size_t(count));
            QCOMPARE(RingRead(Ring, out.data(), RING_FRAMES), size_t(count));
            QVERIFY(std::equal(out.begin(), out.begin() + count * 2, Numbered(next, count).begin()));
            next += count;
        }
        QCOMPARE(RingRead(Ring, out.data(), 1), size_t(0));
    }

    void aFullRingTakesNoMore() {
        std::vector<int16_t> frames = Numbered(0, int(RING_FRAMES) + 5);
        QCOMPARE(RingWrite(Ring, frames.data(), RING_FRAMES + 5), RING_FRAMES);
        QCOMPARE(RingWrite(Ring, frames.data(), 1), size_t(0));
        int16_t out[2];
        QCOMPARE(RingRead(Ring, out, 1), size_t(1));
        QCOMPARE(out[0], int16_t(0));
        QCOMPARE(RingWrite(Ring, frames.data(), 2), size_t(1));  // one frame's room again
    }

    void staleFramesAreNeverPlayed() {
        RingWrite(Ring, Numbered(0, 100).data(), 100);
        RingMarkStale(Ring);
        RingWrite(Ring, Numbered(500, 10).data(), 10);
        QCOMPARE(RingFill(Ring), size_t(10));
        int16_t out[20 * 2];
        QCOMPARE(RingRead(Ring, out, 20), size_t(10));
        QCOMPARE(out[0], int16_t(500));
    }

    void drainDropsEverything() {
        RingWrite(Ring, Numbered(0, 100).data(), 100);
        RingDrain(Ring);
        QCOMPARE(RingFill(Ring), size_t(0));
        RingWrite(Ring, Numbered(7, 1).data(), 1);
        int16_t out[2];
        QCOMPARE(RingRead(Ring, out, 1), size_t(1));
        QCOMPARE(out[0], int16_t(7));
    }

    // A producer and a consumer thread: every frame arrives once, in order.
    void twoThreadsPassEveryFrameInOrder() {
        constexpr int TOTAL = 200000;
        std::thread producer([] {
            int next = 0;
            while (next < TOTAL) {
                int count = std::min(TOTAL - next, 300);
                next += int(RingWrite(Ring, Numbered(next, count).data(), size_t(count)));
                std::this_thread::yield();
            }
        });
        int expected = 0;
        bool inOrder = true;
        std::vector<int16_t> out(512 * 2);
        while (expected < TOTAL) {
            size_t got = RingRead(Ring, out.data(), 512);
            for (size_t i = 0; i < got; ++i, ++expected)
                inOrder = inOrder && out[2 * i] == int16_t(expected) && out[2 * i + 1] == int16_t(-expected);
            if (got == 0) std::this_thread::yield();
        }
        producer.join();
        QVERIFY(inOrder);
        QCOMPARE(RingFill(Ring), size_t(0));
    }
};

QTEST_MAIN(SampleRingTest)
#include "sample_ring_test.moc"
