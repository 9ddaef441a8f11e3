// Feeds arbitrary bytes to the machine state loader. The input is either a
// whole state file or a list of byte patches to a good state; either way its
// CRC-32 is made right here, so that the fuzzer gets past the checksum to the
// checks of the header and of every field. A refused state must leave the
// machine as it was; an accepted one must run.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/crc32.h"
#include "core/machine_door.h"
#include "core/machine_state.h"
#include "core/platform.h"
#include "video/pixel_format.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr int PASSES_AFTER_A_LOAD = 2000;

void Expect(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "broken: %s\n", what);
    std::abort();
}

// A small cartridge that keeps the LCD on and loops, run for a frame.
Bytes GoodState() {
    Platform = PlatformServices{};
    SetDisplayFormat(32, 0xFF0000, 0x00FF00, 0x0000FF, 640);
    StartMachine();
    Bytes rom(0x8000, 0x00);
    const uint8_t loop[] = {0x18, 0xFE};  // JR -2
    std::memcpy(&rom[0x100], loop, sizeof loop);
    std::memcpy(&rom[0x134], "FUZZSTATE", 9);
    rom[0x147] = 0x1B;  // MBC5 with RAM and battery: banks to select
    rom[0x149] = 0x03;
    Expect(LoadCartridgeBytes(rom.data(), rom.size()), "the cartridge loads");
    RunUntilNextFrame();
    return SaveStateBytes();
}

void FixCrc(Bytes& state) {
    if (state.size() < 4) return;
    uint32_t crc = Crc32(state.data(), state.size() - 4);
    for (int i = 0; i < 4; ++i) state[state.size() - 4 + i] = uint8_t(crc >> (8 * i));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const Bytes good = GoodState();
    if (size == 0) return 0;

    Bytes state;
    if (data[0] & 1) {  // a whole file
        state.assign(data + 1, data + size);
    } else {  // patches: a 3-byte offset into the good state and the byte to put there
        state = good;
        for (size_t i = 1; i + 4 <= size; i += 4) {
            size_t offset = (size_t(data[i]) | size_t(data[i + 1]) << 8 | size_t(data[i + 2]) << 16) % state.size();
            state[offset] = data[i + 3];
        }
    }
    FixCrc(state);

    Bytes before = SaveStateBytes();
    std::string why;
    if (!LoadStateBytes(state.data(), state.size(), &why)) {
        Expect(!why.empty(), "a refusal says why");
        Expect(SaveStateBytes() == before, "a refused state leaves the machine as it was");
        return 0;
    }
    RunPasses(PASSES_AFTER_A_LOAD);
    Expect(LoadStateBytes(good.data(), good.size(), &why), "the good state loads again");
    return 0;
}
