// Treats the input as a cartridge image: checks it as a load does, loads it
// from memory between the load's resets, and runs it for a few frames with the
// renderer on.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/emulation_loop.h"
#include "core/machine_state.h"
#include "core/platform.h"
#include "core/reset.h"
#include "cpu/opcode.h"
#include "memory/cartridge.h"
#include "video/pixel_format.h"

namespace {

// About six frames at four cycles an instruction; a cartridge that keeps the
// LCD on presents frames on the way, one with the LCD off counts passes.
constexpr int PASSES_PER_INPUT = 100000;

void IgnoreFrame(void*) {}

void SetUpOnce() {
    Platform = PlatformServices{};
    Platform.PresentFrame = IgnoreFrame;
    SetDisplayFormat(32, 0xFF0000, 0x00FF00, 0x0000FF, 640);
    BuildOpcodeTable();
    BuildTileDecodeTable();
    ResetMachine();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = (SetUpOnce(), true);
    (void)ready;

    if (!CheckCartridgeImage(data, size, "input", nullptr)) return 0;
    ResetMachine();
    LoadCartridgeImage(data, size);
    ResetMachine();
    ResetMachine();
    for (int pass = 0; pass < PASSES_PER_INPUT; ++pass)
        if (EmulationPass() != PASS_EXECUTED) break;
    return 0;
}
