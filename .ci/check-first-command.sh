#!/usr/bin/env bash
# The README's first command as a newcomer runs it: under a virtual X server,
# `./zolvo.sh run` must open Zolvo's window with the demo playing in it. The
# window's status bar (which does not scroll) must show exactly what the
# headless runner draws for the demo.
set -euo pipefail
cd "$(dirname "$0")/.."

export DEBIAN_FRONTEND=noninteractive
need=()
for p in x11-utils x11-apps imagemagick xvfb; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || need+=("$p")
done
[ ${#need[@]} -eq 0 ] || apt-get install -y --no-install-recommends "${need[@]}" >/dev/null

work=$(mktemp -d)
display=:87
Xvfb $display -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
app=""
cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT
export DISPLAY=$display

rm -f build/demo/zolvo-demo.sav  # start from a fresh best score
./zolvo.sh run >"$work/run.log" 2>&1 &
app=$!

window=""
for _ in $(seq 1 900); do  # the command may have to build first
  window=$(xwininfo -root -tree 2>/dev/null | awk '/"Mirt - ZOLVO DEMO/ {print $1; exit}') || true
  [ -n "$window" ] && break
  kill -0 "$app" 2>/dev/null || { cat "$work/run.log"; echo "zolvo ended before its window showed the demo"; exit 1; }
  sleep 1
done
[ -n "$window" ] || { echo "no window captioned with the demo's title"; exit 1; }
sleep 3  # let it play a little

xwd -silent -id "$window" >"$work/window.xwd"
convert "$work/window.xwd" "$work/window.png"
# The picture fills the bottom 320 x 288 of the window at 2x: its last 16 lines
# are the status bar.
convert "$work/window.png" -gravity South -crop 320x32+0+0 +repage -sample 160x16 "$work/bar-window.png"

cp build/demo/zolvo-demo.gbc "$work/demo.gbc"
build/headless/zolvo-headless "$work/demo.gbc" --frames 60 --no-save --screenshot "$work/headless.png"
convert "$work/headless.png" -crop 160x16+0+128 +repage "$work/bar-headless.png"

differ=$(compare -metric AE "$work/bar-window.png" "$work/bar-headless.png" null: 2>&1 || true)
echo "status bar: $differ of 2560 pixels differ from the headless picture"
[ "$differ" = "0" ] || { cp "$work"/*.png /tmp/ 2>/dev/null || true; exit 1; }
echo "the first README command shows the demo playing"
