#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for a while from the seed
# corpus. Any crash, sanitizer report, leak, timeout or memory blow-up fails
# the script; the input that caused it is left in the work folder.
#   fuzz/run.sh                       about a minute per target
#   FUZZ_SECONDS=600 fuzz/run.sh      longer runs
#   FUZZ_BUILD=build-fuzz FUZZ_WORK=/tmp/zolvo-fuzz   where to build and work
set -euo pipefail

cd "$(dirname "$0")/.."
ROOT=$PWD
SECONDS_PER_TARGET=${FUZZ_SECONDS:-60}
BUILD=$ROOT/${FUZZ_BUILD:-build-fuzz}
WORK=${FUZZ_WORK:-$BUILD/work}
JOBS=${JOBS:-2}

CC=clang CXX=clang++ cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZOLVO_FUZZ=ON -DZOLVO_BUILD_APP=OFF -DZOLVO_BUILD_TESTS=OFF -DZOLVO_BUILD_BENCH=OFF >/dev/null
cmake --build "$BUILD" -j"$JOBS" --target fuzz_cartridge_run fuzz_cartridge_header fuzz_state_load fuzz_link_wire fuzz_rom_patch

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# run_target <target> <seed folder> [extra libFuzzer options...]
run_target() {
  local target=$1 seeds=$2
  shift 2
  local corpus=$WORK/corpus-$target artifacts=$WORK/findings-$target
  mkdir -p "$corpus" "$artifacts"
  echo "== $target: ${SECONDS_PER_TARGET}s"
  # The work corpus grows with what the run finds; the seeds stay untouched.
  "$BUILD/fuzz/$target" "$corpus" "$seeds" \
    -max_total_time="$SECONDS_PER_TARGET" -timeout=20 -rss_limit_mb=2560 \
    -artifact_prefix="$artifacts/" -print_final_stats=1 "$@"
}

run_target fuzz_cartridge_run "$ROOT/fuzz/corpus/run" -max_len=65536
run_target fuzz_cartridge_header "$ROOT/fuzz/corpus/header" -max_len=1024
run_target fuzz_state_load "$ROOT/fuzz/corpus/state" -max_len=4096
# The link reader is small: a short fixed budget covers it.
SECONDS_PER_TARGET=${FUZZ_LINK_SECONDS:-15} run_target fuzz_link_wire "$ROOT/fuzz/corpus/link" -max_len=512
# The patch readers: small and pure, a short fixed budget.
SECONDS_PER_TARGET=${FUZZ_PATCH_SECONDS:-20} run_target fuzz_rom_patch "$ROOT/fuzz/corpus/patch" -max_len=4096
echo "== fuzzing found nothing"
