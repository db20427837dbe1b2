#!/usr/bin/env bash
# Sets up, builds and starts Pindarel under Wine. Uses DISPLAY when set, else an Xvfb display.
set -euo pipefail
dir=$(dirname "$0")
bash "$dir/setup.sh"
bash "$dir/build.sh"
source "$dir/env.sh"
ensure_display
exec "$WINE" "$BUILD/out/Pindarel.exe" "$@"
