#!/usr/bin/env bash
# Shows every dialog and menu of the resource script under Wine on Xvfb and saves a PNG of each
# into build/screenshots (or the folder given as the first argument).
set -euo pipefail
dir=$(dirname "$0")
bash "$dir/build.sh"
source "$dir/env.sh"
out=$(mkdir -p "${1:-$BUILD/screenshots}" && cd "${1:-$BUILD/screenshots}" && pwd)
rm -f "$out"/*.tmp "$out"/*.ready "$out"/*.done "$out"/*.png
# A display of our own: windows of other programs on a shared one would get into the pictures.
n=150
while [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ]; do n=$((n + 1)); done
Xvfb :$n -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null || true' EXIT
export DISPLAY=:$n
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
xdpyinfo >/dev/null 2>&1 || fail "Xvfb did not start on $DISPLAY"
"$WINESERVER" -p 2>/dev/null || true  # already running is fine

# The test asks for each picture with a <name>.ready file holding "x y width height" and waits
# for <name>.done. Wine's Z: drive is the Unix root.
export PINDAREL_SHOTS_DIR="Z:${out//\//\\}"
(cd "$BUILD/out/testdata" && exec "$WINE" ../tests/test_resources.exe \
  --gtest_filter='Screenshots.*' --gtest_color=no) &
test_pid=$!
while kill -0 "$test_pid" 2>/dev/null; do
  for ready in "$out"/*.ready; do
    [ -e "$ready" ] || continue
    name=$(basename "$ready" .ready)
    read -r x y w h <"$ready"
    LANG=C LC_ALL=C import -window root -crop "${w}x${h}+${x}+${y}" +repage "$out/$name.png"
    touch "$out/$name.done"
    rm -f "$ready"
  done
  sleep 0.1
done
wait "$test_pid" || fail "the screenshot tour failed"
ls "$out"/*.png
