#!/bin/sh
# What the sound unit costs: host instructions per loop pass (callgrind, the
# difference between a 400-frame and a 100-frame run, so that start-up cancels)
# and zolvo-headless --bench speed, with sound off and with --audio, for the
# demo and for a cartridge that keeps all four channels playing.
# Usage: bench/sound_cost.sh [BUILD_DIR]   (a Release build)
set -eu
build=${1:-build}
headless=$build/headless/zolvo-headless
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Prints "<instructions executed by the host> <loop passes>" for one run.
measure() {
    rom=$1 frames=$2 audio=$3
    valgrind --tool=callgrind --callgrind-out-file="$work/cg.out" "$headless" "$rom" --no-save --bench \
        --frames "$frames" $audio >"$work/out.txt" 2>"$work/err.txt"
    ir=$(sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$work/err.txt")
    passes=$(sed -n 's/^instructions \([0-9]*\)$/\1/p' "$work/out.txt")
    echo "$ir $passes"
}

for rom in "$build/demo/zolvo-demo.gbc" "$build/roms/sound_all_channels.gb"; do
    for mode in off on; do
        audio=""
        [ "$mode" = on ] && audio="--audio $work/out.wav"
        set -- $(measure "$rom" 100 "$audio")
        ir100=$1 passes100=$2
        set -- $(measure "$rom" 400 "$audio")
        ir400=$1 passes400=$2
        per=$(echo "scale=2; ($ir400 - $ir100) / ($passes400 - $passes100)" | bc)
        speed=$("$headless" "$rom" --no-save --bench --frames 3000 $audio | sed -n 's/^speed //p')
        printf '%-28s sound %-3s  %8s host instructions per pass  speed %sx\n' "$(basename "$rom")" "$mode" "$per" "$speed"
    done
done
