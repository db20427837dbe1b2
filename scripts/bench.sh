#!/usr/bin/env bash
# Builds and runs the imaging benchmark under Wine and times the peers on the same sizes in the
# same run: ffmpeg's Lanczos scaler and libjpeg-turbo's cjpeg. Prints each case and the ratio of
# our time to the peer's (below 1: we are faster).
# ffmpeg runs with -threads 1 and -filter_threads 1, as our scaler runs on one thread.
set -euo pipefail
dir=$(dirname "$0")
bash "$dir/build.sh" >/dev/null
source "$dir/env.sh"
command -v ffmpeg >/dev/null || fail "ffmpeg is missing (scripts/install-packages.sh)"
command -v cjpeg >/dev/null || fail "cjpeg is missing (libjpeg-turbo-progs, scripts/install-packages.sh)"

OUT=$BUILD/bench
mkdir -p "$OUT"
FRAMES=10                 # raw frames per input file; ffmpeg loops over them
PEER_RUNS=3               # ffmpeg timings per case; the median is kept
CJPEG_RUNS=11
SHEET=sheet_3200x1800.ppm
RESAMPLE_CASES=("1920x1080 320x180 20" "1280x720 256x144 40" "320x240 640x480 100")

now() { date +%s.%N; }
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

frames_file() { echo "$OUT/frames_$1.bgra"; }
make_inputs() {
  for c in "${RESAMPLE_CASES[@]}"; do
    set -- $c
    local file
    file=$(frames_file "$1")
    [ -s "$file" ] || ffmpeg -nostdin -v error -y -f lavfi -i "testsrc2=size=$1:rate=25" \
      -frames:v $FRAMES -pix_fmt bgra -f rawvideo "$file"
  done
  # A contact sheet: 10 x 10 cells of 320 x 180.
  [ -s "$OUT/$SHEET" ] || ffmpeg -nostdin -v error -y -f lavfi \
    -i "testsrc2=size=320x180:rate=25,tile=10x10" -frames:v 1 -update 1 "$OUT/$SHEET"
}

# Seconds of one ffmpeg run over `loops` passes of the raw frames, scaled or only read.
ffmpeg_run() {
  local size=$1 loops=$2 filter=$3
  local args=(-nostdin -v error -threads 1 -filter_threads 1 -stream_loop $((loops - 1))
    -f rawvideo -pix_fmt bgra -s "$size" -i "$(frames_file "$size")")
  [ -n "$filter" ] && args+=(-vf "$filter")
  local start
  start=$(now)
  ffmpeg "${args[@]}" -f null - || fail "ffmpeg failed on $size"
  awk -v a="$start" -v b="$(now)" 'BEGIN { print b - a }'
}

# Seconds per frame: the difference between a long and a one-pass run, so that start-up and
# probing drop out.
ffmpeg_per_frame() {
  local size=$1 loops=$2 filter=$3
  for _ in $(seq $PEER_RUNS); do
    local short long
    short=$(ffmpeg_run "$size" 1 "$filter")
    long=$(ffmpeg_run "$size" "$loops" "$filter")
    awk -v s="$short" -v l="$long" -v n=$(((loops - 1) * FRAMES)) 'BEGIN { print (l - s) / n }'
  done | median
}

cjpeg_seconds() {
  for _ in $(seq $CJPEG_RUNS); do
    local start
    start=$(now)
    cjpeg -quality 85 "$@" -outfile "$OUT/cjpeg.jpg" "$OUT/$SHEET"
    awk -v a="$start" -v b="$(now)" 'BEGIN { print b - a }'
  done | median
}

report_peer() {  # name seconds pixels
  awk -v n="$1" -v s="$2" -v p="$3" 'BEGIN { printf "peer %s %.6f %.2f\n", n, s, p / s / 1e6 }'
}
report_ratio() {  # case ours peer-name peer-seconds
  awk -v c="$1" -v o="$2" -v n="$3" -v p="$4" \
    'BEGIN { printf "ratio %s ours/%s %.3f\n", c, n, o / p }'
}
ours() { awk -v c="$1" '$1 == "case" && $2 == c { print $3 }' "$OUT/ours.txt"; }

make_inputs
wine_session "$OUT"

echo "# ours: bench_imaging.exe under Wine (median of repeated calls in one process)"
(cd "$OUT" && "$WINE" "$BUILD/out/bench/bench_imaging.exe" --sheet "$SHEET") | tee "$OUT/ours.txt"
grep -q '^case ' "$OUT/ours.txt" || fail "the benchmark printed no case"

echo "# peers: ffmpeg $(ffmpeg -version | awk 'NR == 1 { print $3 }') -threads 1 -filter_threads 1," \
  "scale=...:flags=lanczos from raw bgra frames, per frame: (run of N passes - run of 1) / frames"
for c in "${RESAMPLE_CASES[@]}"; do
  set -- $c
  size=$1 target=$2 loops=$3
  pixels=$(awk -v s="$size" 'BEGIN { split(s, d, "x"); print d[1] * d[2] }')
  scaled=$(ffmpeg_per_frame "$size" "$loops" "scale=${target/x/:}:flags=lanczos")
  read_only=$(ffmpeg_per_frame "$size" "$loops" "")
  scaler=$(awk -v a="$scaled" -v b="$read_only" 'BEGIN { print a - b }')
  name="resample_${size}_to_${target}"
  report_peer "ffmpeg_lanczos_${size}_to_${target}" "$scaled" "$pixels"
  report_peer "ffmpeg_read_only_${size}" "$read_only" "$pixels"
  ours_seconds=$(ours "$name")
  report_ratio "$name" "$ours_seconds" ffmpeg "$scaled"
  report_ratio "$name" "$ours_seconds" ffmpeg_scaler_only "$scaler"
  tables=$(ours "${name}_tables_only")
  report_ratio "${name}_without_tables" "$(awk -v a="$ours_seconds" -v b="$tables" 'BEGIN { print a - b }')" \
    ffmpeg_scaler_only "$scaler"
done

echo "# peers: cjpeg $(cjpeg -version 2>&1 | head -1 | awk '{ print $3 }') on the same PPM sheet" \
  "(process start and PPM reading included)"
sheet_pixels=$((3200 * 1800))
for mode in baseline progressive; do
  flags=()
  [ $mode = progressive ] && flags=(-progressive)
  seconds=$(cjpeg_seconds "${flags[@]}")
  report_peer "cjpeg_3200x1800_q85_$mode" "$seconds" $sheet_pixels
  report_ratio "jpeg_3200x1800_q85_$mode" "$(ours "jpeg_3200x1800_q85_$mode")" cjpeg "$seconds"
  cmp -s "$OUT/cjpeg.jpg" "$OUT/bench_sheet_$mode.jpg" && same=yes || same=no
  echo "# $mode file identical to cjpeg's: $same"
done
