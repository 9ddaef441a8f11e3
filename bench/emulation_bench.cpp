// Emulation speed: frames of our CPU-bound cartridge per second of host time,
// loaded and run the way zolvo-headless runs it (no throttling, no tracing).
#include <benchmark/benchmark.h>

#include <string>

#include "door/machine_door.h"
#include "core/platform.h"

namespace {

constexpr double CONSOLE_FRAMES_PER_SECOND = 59.7275;

bool StartCartridge(const std::string& name) {
    Platform = PlatformServices{};
    SetFramePixelFormat(32, 0xFF0000, 0x00FF00, 0x0000FF, 640);
    StartMachine();
    std::string path = std::string(ZOLVO_BENCH_ROM_DIR) + "/" + name + ".gb";
    return LoadCartridgeFile(path.c_str(), nullptr);
}

// Each iteration runs one emulated frame, as the front door ends frames;
// "speed" is the multiple of the console's own frame rate.
void EmulateFrames(benchmark::State& state) {
    if (!StartCartridge("bench_cpu")) {
        state.SkipWithError("the benchmark cartridge could not be loaded");
        return;
    }
    uint64_t passes = 0;
    for (auto _ : state) passes += RunUntilNextFrame().Passes;
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["speed"] = benchmark::Counter(double(state.iterations()) / CONSOLE_FRAMES_PER_SECOND,
                                                 benchmark::Counter::kIsRate);
    state.counters["passes_per_frame"] = double(passes) / double(state.iterations());
}

BENCHMARK(EmulateFrames)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
