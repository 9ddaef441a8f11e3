# Sourced by the callgrind scripts (instructions_per_pass.sh, model_cost.sh):
# the release tree they measure, built with what they need, the cartridges
# they run (the bench cartridge and the demo unless given), the frame counts
# of their two runs and a scratch folder.
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-release}
jobs=${JOBS:-2}
long=400
short=100

command -v valgrind >/dev/null || { echo "valgrind is needed (apt-get install valgrind)" >&2; exit 1; }

# A new tree gets only what the measurement needs; an existing one keeps its options.
if [ -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
else
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DZOLVO_BUILD_APP=OFF -DZOLVO_BUILD_TESTS=OFF >/dev/null
fi
cmake --build "$build" -j"$jobs" --target zolvo-headless zolvo_demo rom_bench_cpu >/dev/null

roms=("$@")
if [ ${#roms[@]} -eq 0 ]; then
    roms=("$build/bench/roms/bench_cpu.gb" "$build/demo/zolvo-demo.gbc")
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
