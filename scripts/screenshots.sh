#!/usr/bin/env bash
# Pictures of what a user sees, under Wine on an Xvfb display of its own, as PNG files in
# build/screenshots (or the folder given as the first argument):
#   tour  every dialog and menu of the resource script (test_resources, Screenshots.*);
#   run   a real run of Pindarel.exe: the preview while it fills (run-filling.png) and once the
#         sheet is saved (run-finished.png) (test_app, Screenshots.*).
# The second argument picks one of them ("all", the default, takes both).
# Environment: DPI (96 by default; 144 shows the program as on a 150% display, in a Wine prefix of
# its own), PINDAREL_SHOT_MOVIE and PINDAREL_SHOT_OUT (the run's movie and output folder as
# Windows paths; the demo movie of scripts/make-demo-movie.sh and a scratch folder by default).
set -euo pipefail
dir=$(dirname "$0")
bash "$dir/build.sh" >/dev/null
source "$dir/env.sh"
out=$(mkdir -p "${1:-$BUILD/screenshots}" && cd "${1:-$BUILD/screenshots}" && pwd)
which=${2:-all}
dpi=${DPI:-96}
rm -f "$out"/*.tmp "$out"/*.ready "$out"/*.done "$out"/*.png

private_display
started_server=0
cleanup() {
  [ $started_server = 1 ] && "$WINESERVER" -k 2>/dev/null
  kill "$XVFB_PID" 2>/dev/null || true
}
trap cleanup EXIT
if [ "$dpi" != 96 ]; then
  # The shared prefix stays at 96 DPI for the tests; this one is a copy with Windows' own setting.
  prefix=$BUILD/wineprefix-$dpi
  if [ ! -d "$prefix" ]; then
    cp -a "$WINEPREFIX" "$prefix"
    WINEPREFIX=$prefix "$WINE" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD \
      /d "$dpi" /f >/dev/null 2>&1 || fail "could not set $dpi DPI in $prefix"
    WINEPREFIX=$prefix "$WINESERVER" -w
  fi
  export WINEPREFIX=$prefix
fi
"$WINESERVER" -p 2>/dev/null && started_server=1 || true
# The run's movie is the demo movie unless one is given.
if [ -z "${PINDAREL_SHOT_MOVIE:-}" ]; then
  PINDAREL_SHOT_MOVIE=$(windows_path "$(bash "$dir/make-demo-movie.sh")")
  export PINDAREL_SHOT_MOVIE
fi

# The test asks for each picture with a <name>.ready file holding "x y width height" and waits
# for <name>.done.
export PINDAREL_SHOTS_DIR
PINDAREL_SHOTS_DIR=$(windows_path "$out")
shoot() {
  (cd "$BUILD/out/testdata" && exec "$WINE" "../tests/$1" --gtest_filter='Screenshots.*' \
    --gtest_color=no) >"$out/$1.log" 2>&1 &
  local test_pid=$!
  while kill -0 "$test_pid" 2>/dev/null; do
    for ready in "$out"/*.ready; do
      [ -e "$ready" ] || continue
      local name x y w h
      name=$(basename "$ready" .ready)
      read -r x y w h <"$ready"
      LANG=C LC_ALL=C import -window root -crop "${w}x${h}+${x}+${y}" +repage "$out/$name.png"
      touch "$out/$name.done"
      rm -f "$ready"
    done
    sleep 0.1
  done
  wait "$test_pid" || fail "the screenshots of $1 failed: see $out/$1.log"
}
case $which in
  tour) shoot test_resources.exe ;;
  run) shoot test_app.exe ;;
  all) shoot test_resources.exe && shoot test_app.exe ;;
  *) fail "unknown set of pictures: $which (tour, run or all)" ;;
esac
ls "$out"/*.png
