# Shared paths and the Wine environment; sourced by the other scripts.
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=$ROOT/build
DEPS=$BUILD/deps
export WINEARCH=win64
export WINEDEBUG=-all
# Japanese unless PINDAREL_LOCALE names another locale (the pictures of each language use it).
export LANG=${PINDAREL_LOCALE:-ja_JP.UTF-8}
export LC_ALL=$LANG
# Another locale gets a prefix of its own: wineboot fits the fonts of the dialogs to the locale,
# as Windows' own language does (the Japanese prefix's dialog font draws a backslash as a yen).
if [ "$LANG" = ja_JP.UTF-8 ]; then
  export WINEPREFIX=$BUILD/wineprefix
else
  export WINEPREFIX=$BUILD/wineprefix-${LANG%%.*}
fi
WINE=$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)
WINESERVER=$(command -v wineserver || echo /usr/lib/wine/wineserver64)
[ -x "$WINESERVER" ] || WINESERVER=/usr/lib/wine/wineserver64
export WINE WINESERVER
# Pindarel never plays sound, but DirectShow must find a sound device to render a movie's
# sound track; this gives it one that plays nothing.
export ALSA_CONFIG_PATH=$ROOT/scripts/asound-null.conf
fail() { echo "$(basename "$0"): $*" >&2; exit 1; }

# Fetches and unpacks Debian's source package $1 into $DEPS/src once (deb-src must be enabled)
# and prints the folder it unpacked to, without a trailing slash.
debian_source() {
  local package=$1 log=$DEPS/src/$1-apt-source.log
  mkdir -p "$DEPS/src"
  if ! ls -d "$DEPS/src/$package"-[0-9]*/ >/dev/null 2>&1; then
    (cd "$DEPS/src" && apt-get source --download-only "$package") >"$log" 2>&1 ||
      fail "apt-get source $package failed (is deb-src enabled?): see $log"
    (cd "$DEPS/src" && dpkg-source -x "${package}"_*.dsc) >>"$log" 2>&1 ||
      fail "could not unpack the $package source: see $log"
  fi
  local folder
  folder=$(ls -d "$DEPS/src/$package"-[0-9]*/ | head -1)
  echo "${folder%/}"
}

# Starts Xvfb on display number $1 and makes it DISPLAY; its process id is XVFB_PID.
start_xvfb() {
  Xvfb :$1 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  XVFB_PID=$!
  export DISPLAY=:$1
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && return; sleep 0.1; done
  fail "Xvfb did not start on $DISPLAY"
}

# Starts Xvfb on a free display unless DISPLAY already answers.
ensure_display() {
  if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then return; fi
  local n=99
  while [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ]; do
    if DISPLAY=:$n xdpyinfo >/dev/null 2>&1; then export DISPLAY=:$n; return; fi
    n=$((n + 1))
  done
  start_xvfb $n
}

# The build a benchmark runs: the folder named in BENCH_BUILD, where only the given targets are
# built (the first one is the benchmark), or build/out, built whole by build.sh. Sets BENCH_BUILD
# to an absolute path and checks that the benchmark is there.
bench_build() {
  if [ -n "${BENCH_BUILD:-}" ]; then
    cmake --build "$BENCH_BUILD" --target "$@" >/dev/null || fail "$1 does not build"
    BENCH_BUILD=$(cd "$BENCH_BUILD" && pwd)
  else
    bash "$ROOT/scripts/build.sh" >/dev/null
    BENCH_BUILD=$BUILD/out
  fi
  [ -f "$BENCH_BUILD/bench/$1.exe" ] || fail "$BENCH_BUILD/bench/$1.exe is missing"
}

# For a script that runs Wine programs one after another: a display, one wineserver for the whole
# script (one already up is left running, and so is a display that was there), and Wine's
# background services started now, so that they do not hold the output pipe of the first program
# run; their output goes to $1/wine-warmup.log. Stops what it started when the script ends.
wine_session() {
  ensure_display
  started_server=1
  "$WINESERVER" -p || { [ $? = 2 ] && started_server=0; } || fail "wineserver does not start"
  trap '[ $started_server = 1 ] && "$WINESERVER" -k 2>/dev/null; [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null || true' EXIT
  "$WINE" cmd /c exit >"$1/wine-warmup.log" 2>&1 </dev/null || fail "Wine does not start: see $1/wine-warmup.log"
}

# Starts an Xvfb display of our own on a free number (windows of other programs on a shared one
# would get into pictures, and ours onto a person's screen). Sets DISPLAY and XVFB_PID; the caller
# stops it (kill "$XVFB_PID").
private_display() {
  local n=150
  while [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ]; do n=$((n + 1)); done
  start_xvfb $n
}

# The Windows path Wine gives a Unix path (its Z: drive is the Unix root).
windows_path() {
  local absolute
  absolute=$(realpath -m "$1")
  echo "Z:${absolute//\//\\}"
}
