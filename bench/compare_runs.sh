#!/usr/bin/env bash
# Runs two builds of zolvo-headless side by side on every cartridge the build
# makes (test cartridges, both demo images, the bench cartridge) and reports
# any difference in what a run leaves: serial bytes, frame hash, saved state,
# the first trace lines and the sound. A change to the loop, the bus or the
# frame boundary must leave every one of them identical.
#
#   bench/compare_runs.sh OLD_BUILD_DIR NEW_BUILD_DIR [FRAMES]
set -euo pipefail

old=$1 new=$2 frames=${3:-200}
trace_lines=${TRACE_LINES:-150000}
keys="10:+start 14:-start 30:+right 60:-right 70:+a 74:-a 90:+down 120:-down 130:+b 133:-b 150:+select 152:-select 160:+up 170:-up 180:+left 190:-left"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mapfile -t roms < <(find "$new/roms" "$new/demo" "$new/bench/roms" -maxdepth 1 \( -name '*.gb' -o -name '*.gbc' \) 2>/dev/null | sort)
[ ${#roms[@]} -gt 0 ] || { echo "no cartridges under $new" >&2; exit 2; }

# Leaves the outputs of one run of cartridge $2 by build $1 in folder $3.
run() {
    local build=$1 rom=$2 out=$3
    mkdir -p "$out"
    "$build/headless/zolvo-headless" "$rom" --frames "$frames" --no-save --keys "$keys" \
        --serial "$out/serial" --save-state "$out/state" --audio "$out/audio.wav" --frame-hash \
        >"$out/hash" 2>"$out/stderr" || echo "exit $?" >>"$out/stderr"
    "$build/headless/zolvo-headless" "$rom" --frames "$frames" --no-save --keys "$keys" --trace - 2>/dev/null |
        head -n "$trace_lines" >"$out/trace" || true
}

differ=0
for rom in "${roms[@]}"; do
    name=$(basename "$rom")
    run "$old" "$rom" "$work/old/$name"
    run "$new" "$rom" "$work/new/$name"
    if diff -rq "$work/old/$name" "$work/new/$name" >/dev/null; then
        printf '%-28s identical (%s trace lines)\n' "$name" "$(wc -l <"$work/new/$name/trace")"
    else
        printf '%-28s DIFFERS:\n' "$name"
        diff -rq "$work/old/$name" "$work/new/$name" | sed 's/^/    /' || true
        differ=1
    fi
done
exit $differ
