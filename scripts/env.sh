# Shared paths and the Wine environment; sourced by the other scripts.
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=$ROOT/build
DEPS=$BUILD/deps
export WINEPREFIX=$BUILD/wineprefix
export WINEARCH=win64
export WINEDEBUG=-all
export LANG=ja_JP.UTF-8
export LC_ALL=ja_JP.UTF-8
WINE=$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)
WINESERVER=$(command -v wineserver || echo /usr/lib/wine/wineserver64)
[ -x "$WINESERVER" ] || WINESERVER=/usr/lib/wine/wineserver64
export WINE WINESERVER
# Pindarel never plays sound, but DirectShow must find a sound device to render a movie's
# sound track; this gives it one that plays nothing.
export ALSA_CONFIG_PATH=$ROOT/scripts/asound-null.conf
fail() { echo "$(basename "$0"): $*" >&2; exit 1; }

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
