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
movie=$(bash "$dir/make-demo-movie.sh")
demo=$(dirname "$movie")
rm -f "$demo/demo.jpg"
# tools/screenshots.exe drives the program as a user would: the movie given, "作成" pressed.
MOVIE=$movie SHEETS=$demo bash "$dir/screenshots.sh" "$demo/screenshots" run >/dev/null ||
  fail "the demo run failed: see $demo/screenshots/screenshots.log"
[ -f "$demo/demo.jpg" ] || fail "the demo run saved no sheet: see $demo/screenshots/screenshots.log"
[ -f "$demo/screenshots/run-finished.png" ] || fail "no picture of the finished preview: see $demo/screenshots/screenshots.log"
echo "sheet:      $demo/demo.jpg"
echo "screenshot: $demo/screenshots/run-finished.png"
