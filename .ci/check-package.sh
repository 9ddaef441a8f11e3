#!/usr/bin/env bash
# The Debian package, made from the Release tree the tests already built
# (build/, so nothing is compiled again), checked by Debian's validators,
# installed on this machine with apt-get, tried, and removed:
# - zolvo-headless from /usr draws the demo's 60th frame as the build tree does;
# - both programs print the package's version;
# - the installed desktop program starts under Xvfb with a cartridge given the
#   way the desktop entry gives it (Exec=zolvo %f), shows it, and ends on SIGTERM
#   with exit code 0;
# - the menu entry's file types are known to the system;
# - removing the package leaves none of its files behind.
#   .ci/check-package.sh [BUILD_DIR]   (default build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
export DEBIAN_FRONTEND=noninteractive

need=()
for p in lintian desktop-file-utils appstream xvfb x11-utils; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || need+=("$p")
done
[ ${#need[@]} -eq 0 ] || apt-get install -y --no-install-recommends "${need[@]}" >/dev/null

fail() { echo "FAIL: $*" >&2; exit 1; }

grep -q '^CMAKE_BUILD_TYPE:STRING=Release$' "$build/CMakeCache.txt" || fail "$build is not a Release tree"
rm -f "$build"/zolvo_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
debs=("$build"/zolvo_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single zolvo_*.deb"
deb=$(realpath "${debs[0]}")
echo "== $deb"
dpkg-deb --field "$deb" Package Version Architecture Section Depends

echo "== lintian"
lintian --fail-on error "$deb"

echo "== install"
apt-get install -y "$deb" >/dev/null
desktop-file-validate /usr/share/applications/zolvo.desktop
appstreamcli validate --no-net /usr/share/metainfo/invalid.zolvo.zolvo.metainfo.xml
for page in zolvo zolvo-headless; do
  [ -s "/usr/share/man/man1/$page.1.gz" ] || fail "no manual page $page(1)"
done
for size in 16 22 24 32 48 64 128 256; do
  [ -s "/usr/share/icons/hicolor/${size}x${size}/apps/zolvo.png" ] || fail "no ${size}x${size} icon"
done
[ -s /usr/share/icons/hicolor/scalable/apps/zolvo.svg ] || fail "no scalable icon"
# dpkg's trigger of desktop-file-utils lists the entry for its file types.
for type in application/x-gameboy-rom application/x-gameboy-color-rom; do
  grep -q "^$type=.*zolvo.desktop" /usr/share/applications/mimeinfo.cache || fail "$type is not opened with zolvo"
  grep -qx "$type" /usr/share/mime/types || fail "$type is unknown to shared-mime-info"
done

version=$(dpkg-query -W -f='${Version}' zolvo)
for program in zolvo zolvo-headless; do
  line=$("$program" --version)
  echo "$line"
  case "$line" in "$program $version"*) ;; *) fail "$program --version does not say $version" ;; esac
done

work=$(mktemp -d)
cleanup() { rm -rf "$work"; }
trap cleanup EXIT

echo "== the installed runner draws what the build tree draws"
# A fresh copy: the build tree's demo may have a best score saved beside it.
cp "$build/demo/zolvo-demo.gbc" "$work/"
expected=$("$build/headless/zolvo-headless" "$work/zolvo-demo.gbc" --frames 60 --frame-hash | tail -n 1)
# As a user would run it: /usr/share is not theirs to write, so the demo's
# battery save is not kept there (the runner says so and goes on).
installed=$(runuser -u nobody -- zolvo-headless /usr/share/zolvo/zolvo-demo.gbc --frames 60 --frame-hash | tail -n 1)
echo "build tree $expected, installed $installed"
[ "$installed" = "$expected" ] || fail "the installed zolvo-headless draws another picture"

echo "== the installed desktop program, started as the menu entry starts it"
cp "$build/demo/zolvo-demo.gbc" "$work/opened.gbc"
exec_line=$(sed -n 's/^Exec=//p' /usr/share/applications/zolvo.desktop)
command=${exec_line//%f/$work/opened.gbc}
export XDG_CONFIG_HOME=$work/config SDL_AUDIODRIVER=dummy
# shellcheck disable=SC2016  # expanded by the inner shell
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  set -u
  '"$command"' >"$0/zolvo.log" 2>&1 &
  app=$!
  for _ in $(seq 1 200); do
    xwininfo -root -tree 2>/dev/null | grep -q "\"Mirt - ZOLVO DEMO\"" && break
    kill -0 $app 2>/dev/null || { cat "$0/zolvo.log"; echo "zolvo ended early"; exit 1; }
    sleep 0.1
  done
  xwininfo -root -tree | grep -q "\"Mirt - ZOLVO DEMO\"" || { echo "no window showing the opened cartridge"; exit 1; }
  kill -TERM $app
  wait $app
  code=$?
  cat "$0/zolvo.log"
  [ $code -eq 0 ] || { echo "SIGTERM ended zolvo with $code"; exit 1; }
' "$work" || fail "the installed desktop program"
[ -s "$work/config/Zolvo/zolvo.ini" ] || fail "no settings written at the end"
echo "window shown, ended by SIGTERM with 0, settings written"

echo "== removal"
files=$(dpkg -L zolvo)
apt-get purge -y zolvo >/dev/null
dpkg-query -W -f='${Status}' zolvo 2>/dev/null | grep -q "install ok installed" && fail "zolvo is still installed"
left=()
while IFS= read -r path; do
  [ -f "$path" ] || [ -L "$path" ] && left+=("$path")
done <<<"$files"
[ -d /usr/share/zolvo ] && left+=(/usr/share/zolvo)
[ ${#left[@]} -eq 0 ] || fail "left behind: ${left[*]}"
echo "the package installs, works and removes cleanly"
