#!/usr/bin/env bash
# Sets up, builds and starts Pindarel under Wine on $DISPLAY. Without a display it says so, makes a
# demo sheet of a generated movie through the real program on a virtual display, takes a picture
# of the finished preview, prints where both are and returns.
set -euo pipefail
dir=$(dirname "$0")
bash "$dir/setup.sh"
bash "$dir/build.sh"
source "$dir/env.sh"
if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  exec "$WINE" "$BUILD/out/Pindarel.exe" "$@"
fi

echo "run.sh: no display${DISPLAY:+ answers at $DISPLAY}; instead Pindarel makes a demo sheet on a virtual display."
demo=$BUILD/demo
movie=$demo/demo.mp4
mkdir -p "$demo"
# Half a minute of ffmpeg's test picture with a running clock, so every cell differs.
if [ ! -f "$movie" ]; then
  ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i testsrc2=size=640x360:rate=30:duration=30 \
    -c:v libx264 -preset veryfast -pix_fmt yuv420p -g 60 "$movie.tmp.mp4" && mv "$movie.tmp.mp4" "$movie" ||
    fail "ffmpeg could not make $movie"
fi
rm -f "$demo/demo.jpg"
PINDAREL_SHOT_MOVIE=$(windows_path "$movie") PINDAREL_SHOT_OUT=$(windows_path "$demo") \
  bash "$dir/screenshots.sh" "$demo/screenshots" run >/dev/null ||
  fail "the demo run failed: see $demo/screenshots/test_app.exe.log"
[ -f "$demo/demo.jpg" ] || fail "the demo run saved no sheet: see $demo/screenshots/test_app.exe.log"
echo "sheet:      $demo/demo.jpg"
echo "screenshot: $demo/screenshots/run-finished.png"
