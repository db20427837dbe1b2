#!/usr/bin/env bash
# Makes the demo movie once (half a minute of ffmpeg's test picture with a running clock, so that
# every cell of its sheet differs) and prints its path.
set -euo pipefail
source "$(dirname "$0")/env.sh"
movie=$BUILD/demo/demo.mp4
if [ ! -f "$movie" ]; then
  mkdir -p "$BUILD/demo"
  ffmpeg -hide_banner -loglevel error -nostdin -y \
    -f lavfi -i testsrc2=size=640x360:rate=30:duration=30 \
    -c:v libx264 -preset veryfast -pix_fmt yuv420p -g 60 -threads 1 -fflags +bitexact "$movie.tmp.mp4" >&2 ||
    fail "ffmpeg could not make $movie"
  mv "$movie.tmp.mp4" "$movie"
fi
echo "$movie"
