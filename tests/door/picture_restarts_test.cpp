// The front door's picture restart count: every cartridge load and state load
// (a rewind step included) changes it, and a frame run does not, so a host
// that blends frames knows when the picture does not follow from the last.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "door/machine_door.h"
#include "door/rewind_history.h"
#include "door/save_state.h"
#include "support/test_support.h"
#include "video/pixel_format.h"

TEST(PictureRestarts, LoadsChangeTheCountAndFramesDoNot) {
    FreshMachine();
    SetDisplayFormat(32, 0xFF0000, 0x00FF00, 0x0000FF, 640);
    StartMachine();
    SetRewindSeconds(1);
    std::ifstream in(TestRomPath("app_picture"), std::ios::binary);
    std::vector<uint8_t> image{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};

    uint32_t before = PictureRestarts();
    ASSERT_TRUE(LoadCartridgeBytes(image.data(), image.size()));
    EXPECT_NE(PictureRestarts(), before) << "cartridge load";

    before = PictureRestarts();
    for (int i = 0; i < 5; ++i) RunUntilNextFrame();
    EXPECT_EQ(PictureRestarts(), before) << "frames";

    std::vector<uint8_t> state = SaveStateBytes();
    EXPECT_EQ(PictureRestarts(), before) << "state save";
    ASSERT_TRUE(LoadStateBytes(state.data(), state.size(), nullptr));
    EXPECT_NE(PictureRestarts(), before) << "state load";

    for (int i = 0; i < 5; ++i) RunUntilNextFrame();
    before = PictureRestarts();
    ASSERT_TRUE(RewindOneFrame());
    EXPECT_NE(PictureRestarts(), before) << "rewind step";
    SetRewindSeconds(0);
}
