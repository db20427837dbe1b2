#!/usr/bin/env bash
# Pictures of what a user sees, under Wine on an Xvfb display of its own, as PNG files in
# build/screenshots (or the folder given as the first argument). tools/screenshots.exe starts a
# copy of the real Pindarel.exe and drives its windows from outside, as a user would:
#   tour  every dialog and menu;
#   run   a run on a movie: the preview while it fills (run-filling.png) and once the sheet is
#         saved (run-finished.png).
# The second argument picks one of them ("all", the default, takes both in one start).
# Environment: EXTRAS=1 (the run's sheet with its time stamps, header and blank-frame skipping,
# turned on in the settings file the program starts with), DPI (96 by default; 144 shows the program as on a 150% display, in a Wine prefix of
# its own), MOVIE (the movie the program is given; the demo movie of scripts/make-demo-movie.sh by
# default), SHEETS (the folder the run saves its sheet to; a scratch folder by default),
# SHOTS_BUILD (a build folder where only the program and the tool are built; build/out, built
# whole by build.sh, by default).
set -euo pipefail
dir=$(dirname "$0")
source "$dir/env.sh"
if [ -n "${SHOTS_BUILD:-}" ]; then
  cmake --build "$SHOTS_BUILD" --target Pindarel screenshots >/dev/null ||
    fail "the program or the tool does not build in $SHOTS_BUILD"
  build=$(cd "$SHOTS_BUILD" && pwd)
else
  bash "$dir/build.sh" >/dev/null
  build=$BUILD/out
fi
out=$(mkdir -p "${1:-$BUILD/screenshots}" && cd "${1:-$BUILD/screenshots}" && pwd)
which=${2:-all}
case $which in
  tour | run | all) ;;
  *) fail "unknown set of pictures: $which (tour, run or all)" ;;
esac
dpi=${DPI:-96}
movie=${MOVIE:-$(bash "$dir/make-demo-movie.sh")}
[ -f "$movie" ] || fail "no movie at $movie"
rm -f "$out"/*.png

# The program runs from a folder of its own, so that its settings file there is a new user's.
program=$(mktemp -d "$BUILD/screenshots-program.XXXXXX")
cp "$build/Pindarel.exe" "$build"/*.dll "$program/"
[ "${EXTRAS:-0}" = 1 ] && printf '[set]\r\nStamp=1\r\nHeader=1\r\nSkipBlank=1\r\n' >"$program/Pindarel.ini"
sheets=${SHEETS:-$program}
mkdir -p "$sheets"

bash "$dir/wine-prefix.sh"
private_display
started_server=0
cleanup() {
  [ $started_server = 1 ] && "$WINESERVER" -k 2>/dev/null
  kill "$XVFB_PID" 2>/dev/null || true
  rm -rf "$program"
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

"$WINE" "$build/tools/screenshots.exe" "$which" "$(windows_path "$program/Pindarel.exe")" \
  "$(windows_path "$movie")" "$(windows_path "$out")" "$(windows_path "$sheets")" \
  >"$out/screenshots.log" 2>&1 </dev/null || fail "the pictures were not all taken: see $out/screenshots.log"
ls "$out"/*.png
