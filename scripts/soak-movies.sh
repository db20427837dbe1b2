#!/usr/bin/env bash
# Makes the folder of small movies the soak benchmarks run over, once: four of ffmpeg's test
# sources in each of five containers (see scripts/bench-soak.sh). Usage: soak-movies.sh FOLDER
set -euo pipefail
dir=$(dirname "$0")
source "$dir/env.sh"
command -v ffmpeg >/dev/null || fail "ffmpeg is missing (scripts/install-packages.sh)"
FOLDER=$1

# The movie folder, made once: four test sources in each of five containers.
make_movies() {
  # Kept beside the folder: the program would take a file in it for a movie.
  local stamp=$FOLDER.version-3
  [ -e "$stamp" ] && return
  echo "# making the movies in $FOLDER" >&2
  rm -rf "$FOLDER" "$FOLDER".version-* && mkdir -p "$FOLDER"
  local sources=(testsrc testsrc2 smptebars rgbtestsrc)
  local i=0 source video sound
  for source in "${sources[@]}"; do
    video=(-f lavfi -i "$source=size=320x240:rate=25:duration=2")
    # Every other clip carries sound, which DirectShow renders as well.
    sound=()
    if [ $((i % 2)) = 0 ]; then sound=(-f lavfi -i "sine=frequency=$((440 + 110 * i)):duration=2"); fi
    ff "${video[@]}" "${sound[@]}" -c:v mpeg4 -vtag XVID -q:v 4 -c:a pcm_s16le "$FOLDER/$i-$source.avi"
    ff -f lavfi -i "$source=size=320x240:rate=25:duration=20" "${sound[@]}" -c:v libx264 \
      -preset veryfast -g 25 -pix_fmt yuv420p -c:a aac "$FOLDER/$i-$source.mp4"
    ff "${video[@]}" "${sound[@]}" -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac "$FOLDER/$i-$source.mkv"
    ff "${video[@]}" "${sound[@]}" -c:v wmv2 -q:v 4 -c:a wmav2 "$FOLDER/$i-$source.wmv"
    ff "${video[@]}" "${sound[@]}" -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a mp2 "$FOLDER/$i-$source.ts"
    i=$((i + 1))
  done
  touch "$stamp"
}
# One thread per encoder: the movies are the same bytes on any machine.
ff() { ffmpeg -hide_banner -loglevel error -nostdin -y "${@:1:$#-1}" -threads 1 "${!#}"; }
make_movies
