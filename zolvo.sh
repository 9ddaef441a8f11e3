#!/usr/bin/env bash
# Sets up a Debian 12 machine for Zolvo, builds it, and runs it or its tests.
#   ./zolvo.sh run [ROM]   install what is missing, build, start the desktop program
#                          (with the demo cartridge unless a ROM is given)
#   ./zolvo.sh test        install what is missing, build, run every test
#   ./zolvo.sh build       install what is missing and build
#   ./zolvo.sh package     install what is missing, build, and make the Debian
#                          package build/zolvo_VERSION_ARCH.deb
set -euo pipefail

cd "$(dirname "$0")"
ROOT=$PWD
JOBS=${JOBS:-2}

PACKAGES=(
  build-essential cmake pkg-config
  libgtest-dev libbenchmark-dev libpng-dev libzstd-dev zlib1g-dev libarchive-dev
  qt6-base-dev libsdl2-dev
  sdcc
  xvfb libx11-dev
  clang libclang-rt-14-dev
  help2man dpkg-dev
)

install_missing() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
}

build() {  # build <dir> [cmake options...]
  local dir=$1; shift
  cmake -S "$ROOT" -B "$ROOT/$dir" "$@" >/dev/null
  cmake --build "$ROOT/$dir" -j"$JOBS"
}

run_tests() {
  build build
  ctest --test-dir build --output-on-failure -j"$JOBS"

  echo "== unit tests under AddressSanitizer and UndefinedBehaviorSanitizer"
  build build-asan -DCMAKE_BUILD_TYPE=Debug -DZOLVO_SANITIZE=ON -DZOLVO_BUILD_APP=OFF -DZOLVO_BUILD_BENCH=OFF
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-asan --output-on-failure -j"$JOBS"

  if [ -x "$ROOT/fuzz/run.sh" ]; then
    echo "== fuzzing"
    "$ROOT/fuzz/run.sh"
  fi

  if [ -d "$ROOT/tests/app" ]; then
    echo "== desktop program under ThreadSanitizer"
    cmake -S "$ROOT" -B "$ROOT/build-tsan" -DCMAKE_BUILD_TYPE=Debug -DZOLVO_TSAN=ON -DZOLVO_BUILD_BENCH=OFF >/dev/null
    # Only what the desktop program's tests and the tests of the threads' shared fields need.
    cmake --build "$ROOT/build-tsan/tests/app" -j"$JOBS"
    cmake --build "$ROOT/build-tsan" -j"$JOBS" --target zolvo_thread_tests
    TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build-tsan --output-on-failure -L 'app|threads'
  fi
}

case "${1:-}" in
  run)
    install_missing
    build build
    shift
    exec "$ROOT/build/app/zolvo" "${1:-$ROOT/build/demo/zolvo-demo.gbc}"
    ;;
  test)
    install_missing
    run_tests
    ;;
  build)
    install_missing
    build build
    ;;
  package)
    install_missing
    build build
    (cd build && cpack -G DEB)
    ;;
  *)
    echo "usage: $0 run [ROM] | test | build | package" >&2
    exit 2
    ;;
esac
