// Treats the input as a cartridge image: loads it from memory through the
// front door, as a load checks and loads a file, and runs it for a few frames with the
// renderer on, in the machine model that bit 0 of the header's checksum byte
// (0x14D) picks, so that both models meet every kind of image.
#include <cstddef>
#include <cstdint>
#include <string>

#include "door/machine_door.h"
#include "core/platform.h"

namespace {

// About six frames at four cycles an instruction; a cartridge that keeps the
// LCD on presents frames on the way, one with the LCD off counts passes.
constexpr int PASSES_PER_INPUT = 100000;

void IgnoreFrame(void*) {}

void SetUpOnce() {
    Platform = PlatformServices{};
    Platform.PresentFrame = IgnoreFrame;
    SetFramePixelFormat(32, 0xFF0000, 0x00FF00, 0x0000FF, 640);
    StartMachine();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = (SetUpOnce(), true);
    (void)ready;

    constexpr size_t CHECKSUM_BYTE = 0x14D;
    SetMachineModel(size > CHECKSUM_BYTE && (data[CHECKSUM_BYTE] & 1) ? MODEL_CONSOLE : MODEL_ZOLVO);
    if (!LoadCartridgeBytes(data, size)) return 0;
    RunPasses(PASSES_PER_INPUT);
    return 0;
}
