// The front door between the two threads: the window thread checks a chosen
// file while the emulation thread loads another. Built on its own as well,
// for the ThreadSanitizer run.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "door/machine_door.h"
#include "core/machine_state.h"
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
    unknownSize[0x148] = 0x08;  // keeps the bank count of the cartridge before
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

}  // namespace
