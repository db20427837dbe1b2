#!/usr/bin/env bash
# Makes contact sheets without a screen: runs the real Pindarel.exe under Wine on a virtual display
# of its own, unattended, and prints the path of every sheet it wrote.
#
#   scripts/sheet.sh MOVIE-OR-FOLDER [-o OUTPUT-FOLDER] [-n IMAGE-NAME] [--bmp | --jpeg] [--overwrite]
#
# A folder makes one sheet per movie in it (a folder run). Everything not given here (cell size,
# grid, effect, the options) comes from Pindarel's settings file, build/out/Pindarel.ini, which
# the run leaves as it was. The output folder is the current one unless -o says otherwise; the
# image name of one movie is the movie's name unless -n says otherwise.
# Pindarel's messages go to the standard error stream, in UTF-8. The exit status is Pindarel's:
# 0 every sheet saved, 1 some sheet not saved, 2 wrong arguments, 3 Pindarel is already running.
set -euo pipefail
dir=$(dirname "$0")
usage() {
  sed -n 's/^#   //p' "$0" >&2
  exit 2
}

input=""
switches=()
out=.
name=""
while [ $# -gt 0 ]; do
  case $1 in
    -o | --out) [ $# -ge 2 ] || usage; out=$2; shift 2 ;;
    -n | --name) [ $# -ge 2 ] || usage; name=$2; shift 2 ;;
    --bmp) switches+=(/bmp); shift ;;
    --jpeg | --jpg) switches+=(/jpeg); shift ;;
    --overwrite) switches+=(/overwrite); shift ;;
    -h | --help) usage ;;
    -*) echo "sheet.sh: unknown option $1" >&2; usage ;;
    *) [ -z "$input" ] || usage; input=$1; shift ;;
  esac
done
[ -n "$input" ] || usage
[ -e "$input" ] || { echo "sheet.sh: $input does not exist" >&2; exit 2; }
[ -d "$out" ] || { echo "sheet.sh: the output folder $out does not exist" >&2; exit 2; }

source "$dir/env.sh"
log=$BUILD/sheet-setup.log
{ bash "$dir/setup.sh" && bash "$dir/build.sh"; } >"$log" 2>&1 || fail "set-up or build failed: see $log"

# One movie's sheet is named after the movie unless a name is given.
if [ -z "$name" ] && [ ! -d "$input" ]; then
  name=$(basename "$input")
  name=${name%.*}
fi
[ -n "$name" ] && switches+=("/name:$name")

private_display
started_server=0
"$WINESERVER" -p 2>/dev/null && started_server=1 || true
trap '[ $started_server = 1 ] && "$WINESERVER" -k 2>/dev/null; kill "$XVFB_PID" 2>/dev/null || true' EXIT

# Pindarel writes UTF-8 to a redirected stream; Windows paths come back as Unix paths. Wine's and
# GStreamer's own diagnostics on the same stream are left out.
# A line that begins with a path (a saved sheet, or the movie a message is about) gets the Unix
# form of that path; the rest of the line is left as it is.
to_unix() {
  tr -d '\r' | awk '
    /^Z:\\/ {
      split_at = index($0, ": ")
      path = split_at ? substr($0, 1, split_at - 1) : $0
      rest = split_at ? substr($0, split_at) : ""
      gsub(/\\/, "/", path)
      print substr(path, 3) rest
      next
    }
    { print }'
}
errors=$(mktemp)
status=0
"$WINE" "$BUILD/out/Pindarel.exe" "/out:$(windows_path "$out")" "${switches[@]}" \
  "$(windows_path "$input")" 2>"$errors" | to_unix || status=$?
to_unix <"$errors" |
  grep -v -e '^$' -e '^(wine:' -e '^ALSA lib' -e 'GStreamer-' -e ':fixme:' -e ':err:' >&2 || true
rm -f "$errors"
exit "$status"
