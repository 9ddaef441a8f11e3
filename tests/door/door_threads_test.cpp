// The front door between the two threads: the window thread checks a chosen
// file while the emulation thread loads another, and presses P while a frame
// advance runs. Built on its own as well, for the ThreadSanitizer run.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "door/machine_door.h"
#include "core/machine_state.h"
#include "core/platform.h"
#include "support/test_support.h"
#include "video/pixel_format.h"

namespace {

TEST(DoorThreads, ACheckWhileAnotherCartridgeLoadsSeesTheLoadedBankCount) {
    FreshMachine();
    SetDisplayFormat(32, 0xFF0000, 0x00FF00, 0x0000FF, 640);
    StartMachine();
    std::string small = WriteTempFile("threads_small.gb", MakeRomImage(2, 0x00, 0x00, 0x00, "SMALL"));
    std::string large = WriteTempFile("threads_large.gb", MakeRomImage(8, 0x19, 0x02, 0x00, "LARGE"));
    auto unknownSize = MakeRomImage(2, 0x00, 0x00, 0x00, "UNKNOWN");
    unknownSize[0x148] = 0x09;  // keeps the bank count of the cartridge before
    std::string unknown = WriteTempFile("threads_unknown.gb", unknownSize);

    std::string why;
    EXPECT_FALSE(CheckCartridgeFile(unknown.c_str(), &why));  // nothing loaded yet
    ASSERT_TRUE(LoadCartridgeFile(small.c_str(), &why)) << why;

    std::atomic<bool> loading{true};
    std::atomic<int> refusals{0};
    std::thread window([&] {
        while (loading.load()) {
            std::string reason;
            if (!CheckCartridgeFile(unknown.c_str(), &reason)) ++refusals;
        }
    });
    for (int i = 0; i < 40; ++i) {
        ASSERT_TRUE(LoadCartridgeFile(i % 2 ? small.c_str() : large.c_str(), &why)) << why;
    }
    loading.store(false);
    window.join();
    // Every check found some cartridge loaded, before or after each load.
    EXPECT_EQ(refusals.load(), 0);
    EndMachine();
}

std::atomic<int> FramesRun{0};
std::atomic<bool> HoldNextPicture{false}, HeldInAdvance{false}, Pressed{false};

// Shown inside a pass at the start of vertical blank: the frame advance's
// picture holds the emulation thread there until the window thread has
// pressed P, so the press lands inside the advance every time.
void HoldPicture(void*) {
    if (!HoldNextPicture.exchange(false)) return;
    HeldInAdvance.store(true);
    while (!Pressed.load()) std::this_thread::yield();
}

// The pause is the window's wish alone: a P that lifts it while the emulation
// thread runs a single frame holds once that frame ends, and the machine runs
// on. A frame advance tells no frame end, so frames ending show that it held.
TEST(DoorThreads, APressDuringAFrameAdvanceIsNeverLost) {
    FreshMachine();
    SetDisplayFormat(32, 0xFF0000, 0x00FF00, 0x0000FF, 640);
    StartMachine();
    // JR -2 at the entry: the LCD stays on as the start left it, so frames are shown.
    auto image = MakeRomImage(2, 0x00, 0x00, 0x00, "SPIN");
    image[0x100] = 0x18;
    image[0x101] = 0xFE;
    std::string why;
    ASSERT_TRUE(LoadCartridgeFile(WriteTempFile("threads_spin.gb", image).c_str(), &why)) << why;
    FramesRun.store(0);
    HeldInAdvance.store(false);
    Pressed.store(false);
    Platform.FrameEnded = [](bool, uint32_t) { FramesRun.fetch_add(1); };
    Platform.PresentFrame = HoldPicture;
    SetPaused(true);
    HoldNextPicture.store(true);
    std::thread emulation([] { EmulationThread(nullptr); });
    RequestFrameAdvance();
    // Bounded only so that a broken advance cannot hang the test run.
    for (int i = 0; i < 10000 && !HeldInAdvance.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(HeldInAdvance.load());
    EXPECT_TRUE(IsPaused());  // the advance runs through the pause, leaving it as it is
    TogglePaused();
    Pressed.store(true);
    for (int i = 0; i < 10000 && FramesRun.load() < 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_GE(FramesRun.load(), 2);
    EXPECT_FALSE(IsPaused());
    StopEmulation();
    emulation.join();
    EndMachine();
}

}  // namespace
