// Rewind: going back N frames gives, byte for byte, the machine that ended the
// frame N before, and playing on from there gives the same frames, sound and
// serial bytes as the first time, in either machine model.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "door/machine_door.h"
#include "core/machine_state.h"
#include "door/rewind_history.h"
#include "door/save_state.h"
#include "support/test_support.h"
#include "video/pixel_format.h"

namespace {

std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Start(const std::string& rom, int seconds, uint8_t model = MODEL_ZOLVO) {
    FreshMachine();
    SetMachineModel(model);
    SetDisplayFormat(32, 0xFF0000, 0x00FF00, 0x0000FF, 640);
    StartMachine();
    SetRewindSeconds(seconds);
    std::vector<uint8_t> image = ReadFile(rom);
    ASSERT_TRUE(LoadCartridgeBytes(image.data(), image.size()));
}

std::vector<uint8_t> Body() {
    std::vector<uint8_t> body;
    SaveStateBody(body);
    return body;
}

// The keys of frame `frame`: some change at a frame's start, some in the
// middle of a frame (after `MID_FRAME_PASSES` of its passes). `Held` is what
// the player holds, bit i for key i.
constexpr uint64_t MID_FRAME_PASSES = 3000;
uint8_t Held = 0;
void Hold(int key, bool held) {
    Held = uint8_t(held ? Held | 1u << key : Held & ~(1u << key));
    SetJoypadKey(key, held);
}
void HoldAll(uint8_t keys) {
    for (int key = 0; key < 8; ++key) Hold(key, (keys >> key) & 1);
}
void KeysAtStart(int frame) {
    if (frame == 6) Hold(KEY_START, true);
    if (frame == 9) Hold(KEY_START, false);
    if (frame == 20) Hold(KEY_RIGHT, true);
}
void KeysMidFrame(int frame) {
    if (frame == 14) Hold(KEY_A, true);
    if (frame == 17) Hold(KEY_A, false);
    if (frame == 31) Hold(KEY_RIGHT, false);
}

// One frame of play, with the frame's keys.
void PlayFrame(int frame) {
    KeysAtStart(frame);
    FrameRun first = RunUntilNextFrame(MID_FRAME_PASSES);
    if (first.End == FRAME_LIMIT) {
        KeysMidFrame(frame);
        RunUntilNextFrame();
    }
}

struct RewindCase {
    const char* Name;
    std::string Rom;
};

TEST(Rewind, GoingBackGivesTheEarlierMachineAndPlayingOnRepeatsIt) {
    const RewindCase cases[] = {
        {"the demo, with keys", ZOLVO_BINARY_DIR "/demo/zolvo-demo.gbc"},
        {"colour, double speed, HBlank VRAM transfers, serial", TestRomPath("state_corners")},
        {"battery RAM", TestRomPath("battery_boots")},
    };
    constexpr int FRAMES = 40, BACK = 13;
    for (uint8_t model : {MODEL_ZOLVO, MODEL_CONSOLE})
    for (const RewindCase& c : cases) {
        SCOPED_TRACE(std::string(c.Name) + ", " + MachineModelName(model) + " model");
        Start(c.Rom, 60, model);
        HoldAll(0);
        std::vector<std::vector<uint8_t>> bodies;
        std::vector<std::vector<uint8_t>> serial;
        std::vector<uint8_t> held;
        for (int frame = 0; frame < FRAMES; ++frame) {
            PlayFrame(frame);
            bodies.push_back(Body());
            serial.push_back(Recorded.SerialBytes);
            held.push_back(Held);
        }
        int presented = Recorded.FramesPresented;
        for (int i = 0; i < BACK; ++i) ASSERT_TRUE(RewindOneFrame());
        int at = FRAMES - 1 - BACK;
        // A body carries the keys held when it is taken: holding the keys
        // held then, it is that frame's body byte for byte.
        HoldAll(held[size_t(at)]);
        EXPECT_TRUE(Body() == bodies[size_t(at)]);
        EXPECT_EQ(Recorded.FramesPresented, presented);  // the frames run again are not shown as frames

        // Playing on, changing the keys as then, repeats the first time exactly.
        std::vector<uint8_t> serialAt = serial[size_t(at)];
        Recorded.SerialBytes = serialAt;
        for (int frame = at + 1; frame < FRAMES; ++frame) {
            PlayFrame(frame);
            ASSERT_TRUE(Body() == bodies[size_t(frame)]) << "frame " << frame;
        }
        EXPECT_EQ(Recorded.SerialBytes, serial.back());
        EndMachine();
    }
    SetMachineModel(MODEL_ZOLVO);
}

TEST(Rewind, TheHistoryKeepsWhatWasAskedForAndNoMore) {
    Start(TestRomPath("timing_trace"), 1);  // one second: 60 frames
    for (int frame = 0; frame < 200; ++frame) RunUntilNextFrame();
    size_t kept = RewindFramesKept();
    EXPECT_GE(kept, 60u - 1);
    EXPECT_LE(kept, 60u + REWIND_KEY_EVERY);
    for (size_t i = 0; i < kept; ++i) ASSERT_TRUE(RewindOneFrame()) << i;
    std::vector<uint8_t> oldest = Body();
    EXPECT_FALSE(RewindOneFrame());  // the oldest moment holds
    EXPECT_TRUE(Body() == oldest);
    EndMachine();
}

TEST(Rewind, WithNoHistoryNothingGoesBack) {
    Start(TestRomPath("timing_trace"), 0);
    for (int frame = 0; frame < 20; ++frame) RunUntilNextFrame();
    std::vector<uint8_t> now = Body();
    EXPECT_EQ(RewindFramesKept(), 0u);
    EXPECT_FALSE(RewindOneFrame());
    EXPECT_TRUE(Body() == now);
    EndMachine();
}

}  // namespace
