// Emulation speed: frames of our CPU-bound cartridge per second of host time,
// loaded and run the way zolvo-headless runs it (no throttling, no tracing).
#include <benchmark/benchmark.h>

#include <string>

#include "core/emulation_loop.h"
#include "core/machine_state.h"
#include "core/platform.h"
#include "core/reset.h"
#include "cpu/opcode.h"
#include "video/pixel_format.h"

namespace {

constexpr double CONSOLE_FRAMES_PER_SECOND = 59.7275;

uint64_t FramesShown = 0;
void CountFrame(void*) { ++FramesShown; }
void CountLcdOffFrame() { ++FramesShown; }

void StartCartridge(const std::string& name) {
    Platform = PlatformServices{};
    Platform.PresentFrame = CountFrame;
    Platform.LcdOffFrame = CountLcdOffFrame;
    SetDisplayFormat(32, 0xFF0000, 0x00FF00, 0x0000FF, 640);
    if (Machine.OpcodeTable[0] == nullptr) BuildOpcodeTable();
    BuildTileDecodeTable();
    ResetMachine();
    Machine.Paused.store(1);
    std::string path = std::string(ZOLVO_BENCH_ROM_DIR) + "/" + name + ".gb";
    StoreSharedPath(Machine.RomPath, path.c_str());
    Machine.LoadPending.store(1, std::memory_order_release);
}

// Each iteration runs one emulated frame; "speed" is the multiple of the
// console's own frame rate.
void EmulateFrames(benchmark::State& state) {
    StartCartridge("bench_cpu");
    if (EmulationPass() != PASS_EXECUTED) {
        state.SkipWithError("the benchmark cartridge could not be loaded");
        return;
    }
    uint64_t passes = 0;
    for (auto _ : state) {
        uint64_t target = FramesShown + 1;
        while (FramesShown < target) {
            EmulationPass();
            ++passes;
        }
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["speed"] = benchmark::Counter(double(state.iterations()) / CONSOLE_FRAMES_PER_SECOND,
                                                 benchmark::Counter::kIsRate);
    state.counters["passes_per_frame"] = double(passes) / double(state.iterations());
}

BENCHMARK(EmulateFrames)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
