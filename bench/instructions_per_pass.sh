#!/usr/bin/env bash
# Host instructions per loop pass, counted by callgrind: for each cartridge the
# program runs 400 and 100 frames, and the difference of the two instruction
# counts over the difference of their passes cancels start-up and exit.
# Builds the release tree first (build-release/ unless BUILD_DIR is set).
#
#   bench/instructions_per_pass.sh            the bench cartridge and the demo
#   bench/instructions_per_pass.sh ROM...     the given cartridges
#   HEADLESS_ARGS="--cheat 0A1-B9F" bench/instructions_per_pass.sh   with more options for every run
set -euo pipefail

source "$(dirname "$0")/callgrind_setup.sh"

# Prints "<host instructions> <passes>" for a run of $2 frames of cartridge $1.
measure() {
    local rom=$1 frames=$2 out=$work/callgrind.out
    local passes
    passes=$(valgrind --tool=callgrind --callgrind-out-file="$out" \
        "$build/headless/zolvo-headless" "$rom" --frames "$frames" --no-save --bench ${HEADLESS_ARGS:-} 2>/dev/null |
        awk '$1 == "instructions" { print $2 }')
    local ir
    ir=$(awk '/^summary:/ { print $2 }' "$out")
    echo "$ir $passes"
}

for rom in "${roms[@]}"; do
    read -r irLong passesLong < <(measure "$rom" "$long")
    read -r irShort passesShort < <(measure "$rom" "$short")
    awk -v name="$(basename "$rom")" -v il="$irLong" -v is="$irShort" -v pl="$passesLong" -v ps="$passesShort" \
        'BEGIN { printf "%-20s %7.1f host instructions per pass (%d passes)\n", name, (il - is) / (pl - ps), pl - ps }'
done
