#!/usr/bin/env bash
# The console model's cost against the Zolvo model's, counted by callgrind:
# host instructions per emulated frame in each model, for the bench cartridge
# and the demo (or the given cartridges), and their ratio. A frame is the same
# stretch of machine time in both models (the runner's speed figure counts
# frames as well), so the ratio is that of host instructions per emulated
# second. Each figure is the difference of a 400-frame and a 100-frame run,
# which cancels start-up and exit. Uses the release tree (build-release/
# unless BUILD_DIR is set), built first.
#
#   bench/model_cost.sh            the bench cartridge and the demo
#   bench/model_cost.sh ROM...     the given cartridges
set -euo pipefail

source "$(dirname "$0")/callgrind_setup.sh"

# Host instructions of a run of $2 frames of cartridge $1 in model $3.
measure() {
    local out=$work/callgrind.out
    valgrind --tool=callgrind --callgrind-out-file="$out" \
        "$build/headless/zolvo-headless" "$1" --frames "$2" --no-save --model "$3" >/dev/null 2>&1
    awk '/^summary:/ { print $2 }' "$out"
}

# Host instructions per frame of cartridge $1 in model $2.
per_frame() {
    local long_ir short_ir
    long_ir=$(measure "$1" "$long" "$2")
    short_ir=$(measure "$1" "$short" "$2")
    awk -v l="$long_ir" -v s="$short_ir" -v f=$((long - short)) 'BEGIN { printf "%.0f", (l - s) / f }'
}

for rom in "${roms[@]}"; do
    zolvo=$(per_frame "$rom" zolvo)
    console=$(per_frame "$rom" console)
    awk -v name="$(basename "$rom")" -v z="$zolvo" -v c="$console" \
        'BEGIN { printf "%-20s zolvo %9d  console %9d host instructions per frame  (console %.2f x zolvo)\n", name, z, c, c / z }'
done
