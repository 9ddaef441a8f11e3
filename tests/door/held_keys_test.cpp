// The keys the player holds are the host's: after a state load or a step
// back, the machine sees the keys held now, not those held when the state or
// the frame was taken.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/machine_state.h"
#include "door/machine_door.h"
#include "door/rewind_history.h"
#include "door/save_state.h"
#include "support/test_support.h"
#include "video/pixel_format.h"

namespace {

// Selects the directions in P1 again and again and keeps what P1 reads in
// high RAM (0xFF80): bit 0 is the Right line, 0 while Right is held.
const std::vector<uint8_t> WATCH_RIGHT = {
    0x3E, 0x20,  // ld a, 0x20
    0xE0, 0x00,  // ldh (0x00), a
    0xF0, 0x00,  // ldh a, (0x00)
    0xE0, 0x80,  // ldh (0x80), a
    0x18, 0xF6,  // jr back to the start
};

void StartWatching(int rewindSeconds) {
    FreshMachine();
    SetDisplayFormat(32, 0xFF0000, 0x00FF00, 0x0000FF, 640);
    StartMachine();
    SetRewindSeconds(rewindSeconds);
    std::vector<uint8_t> image = MakeRomImage(2, 0x00, 0x00, 0x00, "KEYS");
    const uint8_t jump[] = {0x00, 0xC3, 0x50, 0x01};  // nop; jp 0x0150
    std::copy(std::begin(jump), std::end(jump), image.begin() + 0x100);
    std::copy(WATCH_RIGHT.begin(), WATCH_RIGHT.end(), image.begin() + 0x150);
    ASSERT_TRUE(LoadCartridgeBytes(image.data(), image.size()));
}

bool MachineSeesRight() { return (Machine.MemoryImage[0xFF80] & 0x01) == 0; }

struct HeldCase {
    const char* Name;
    bool HeldThen;  // when the state or the frame was taken
    bool HeldNow;   // when it is loaded or gone back to
};

const HeldCase CASES[] = {
    {"held then, let go since", true, false},
    {"not held then, held since", false, true},
};

TEST(HeldKeys, AStateLoadSeesTheKeysHeldNow) {
    for (const HeldCase& c : CASES) {
        SCOPED_TRACE(c.Name);
        StartWatching(0);
        SetJoypadKey(KEY_RIGHT, c.HeldThen);
        RunUntilNextFrame();
        ASSERT_EQ(MachineSeesRight(), c.HeldThen);
        std::vector<uint8_t> state = SaveStateBytes();

        SetJoypadKey(KEY_RIGHT, c.HeldNow);
        RunUntilNextFrame();
        std::string why;
        ASSERT_TRUE(LoadStateBytes(state.data(), state.size(), &why)) << why;
        EXPECT_EQ(Machine.JoypadKeys[KEY_RIGHT].load(), c.HeldNow ? 0 : 1) << "the load left the player's keys";
        RunUntilNextFrame();
        EXPECT_EQ(MachineSeesRight(), c.HeldNow);
        EndMachine();
    }
}

TEST(HeldKeys, GoingBackSeesTheKeysHeldNow) {
    for (const HeldCase& c : CASES) {
        SCOPED_TRACE(c.Name);
        StartWatching(60);
        SetJoypadKey(KEY_RIGHT, c.HeldThen);
        for (int frame = 0; frame < 5; ++frame) RunUntilNextFrame();
        SetJoypadKey(KEY_RIGHT, c.HeldNow);
        for (int frame = 0; frame < 5; ++frame) RunUntilNextFrame();
        ASSERT_EQ(MachineSeesRight(), c.HeldNow);

        for (int step = 0; step < 7; ++step) ASSERT_TRUE(RewindOneFrame());
        EXPECT_EQ(MachineSeesRight(), c.HeldThen) << "the machine of that frame, as it was";
        EXPECT_EQ(Machine.JoypadKeys[KEY_RIGHT].load(), c.HeldNow ? 0 : 1) << "going back left the player's keys";
        RunUntilNextFrame();
        EXPECT_EQ(MachineSeesRight(), c.HeldNow);
        EndMachine();
    }
}

}  // namespace
