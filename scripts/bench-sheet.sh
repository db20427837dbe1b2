#!/usr/bin/env bash
# Is a whole contact sheet made faster than ffmpeg makes the same cells? Times bench_sheet.exe
# under Wine (the capture worker through DirectShow and through FFmpeg's libraries, and the
# libraries' open and FrameAt alone) and, in the same run, the Debian ffmpeg on the same
# moments, scaling each frame to 320 px wide with Lanczos:
#   seek: one seeking input per cell (-ss T -i movie ... one -frames:v 1 image per input) in one
#         process, which measured faster than one process per cell (1080p, 16 cells: 5.5 s
#         against 9.6 s; 100 cells: 36 s against 49 s on the 1080p movie, 15 s against 25 s on
#         the 720p one), and
#   pass: one pass through the movie, a select filter picking the frames of the moments and a
#         tile filter making one sheet of them.
# Beside them, the real Pindarel.exe, run unattended from the command line as a script would run
# it (its own copy and settings file: cells 320 px wide, the same grid, BMP), from Wine's start
# to its end: the engine it chooses, the preview painting every cell, the save.
# After each of the worker's ways, a line gives the largest working set its process had: a
# 4K movie (named like 2160p30-60s-g60) shows what the frame pools take. Run the script under
# taskset (taskset -c 0,1 bash scripts/bench-sheet.sh) to pin both sides to the same cores.
# CORES: "both" (the default) runs every case twice, with every core and then pinned to two cores
# (both sides alike, through taskset), and ends with the 4K sheet's peak both ways; "all" or
# "two" runs one of the two (the tables go to build/bench-sheet-all and build/bench-sheet-two).
# PEAK_ONLY=1 times the worker's ways alone, for their peak working sets.
# Both ffmpeg ways run with its default threads. Each case is the median of 3 runs, or 1 run
# when the first takes longer than $LONG_RUN seconds.
# After every cell the worker waits until the preview has painted it (50 ms at most); the
# benchmark's window answers at once, so the pause column is 0 and no_pause equals vs_ffmpeg.
# auto+extras and Pindarel.exe+extras make the same sheet with its time stamps, header band and
# blank-frame skipping on, to set beside auto and Pindarel.exe.
# CELLS, ENGINES and MOVIE_NAMES narrow or widen a run (lists with blanks); a movie named like
# 1080p30-150s-g250 is made when first asked for, and so is one named like tv1080i-600s: a
# Japanese broadcast recording's shape, 1440x1080 interlaced MPEG-2 (29.97 frames a second, a key
# frame every 15, 16:9) in a transport stream, which ffmpeg's side deinterlaces with yadif; and
# one named like hdr1080p-120s: HDR10 (PQ, BT.2020, 10-bit HEVC, a key frame every 2 s), which
# ffmpeg's side tone-maps to SDR BT.709 with zscale and tonemap (hable), at full size as Pindarel
# does.
# bench_sheet.exe comes from build/out (built by build.sh), or from the build folder named in
# BENCH_BUILD, where only its target is built.
set -euo pipefail
dir=$(dirname "$0")
source "$dir/env.sh"
case ${CORES:-both} in
  both)
    echo "# with every core ($(nproc))"
    CORES=all bash "$0"
    echo "# pinned to two cores"
    CORES=two bash "$0"
    for cores in all two; do
      CORES=$cores PEAK_ONLY=1 MOVIE_NAMES=2160p30-60s-g60 CELLS=100 ENGINES=auto bash "$0" |
        sed -n "s/peak working set/peak working set ($cores cores)/p"
    done
    exit 0
    ;;
  two) [ -z "${PINNED:-}" ] && exec env PINNED=1 taskset -c 0,1 bash "$0" ;;
  all) ;;
  *) fail "CORES is both, all or two, not $CORES" ;;
esac
command -v ffmpeg >/dev/null || fail "ffmpeg is missing (scripts/install-packages.sh)"
command -v ffprobe >/dev/null || fail "ffprobe is missing (scripts/install-packages.sh)"

bench_build bench_sheet Pindarel
EXE=$BENCH_BUILD/bench/bench_sheet.exe

MOVIES=$BUILD/bench-movies
OUT=$BUILD/bench-sheet-$CORES
LONG_RUN=${LONG_RUN:-20}
read -ra CELL_COUNTS <<<"${CELLS:-16 100}"
read -ra ENGINES <<<"${ENGINES:-directshow auto auto+extras libav libav-raw}"
CELL_WIDTH=320
mkdir -p "$MOVIES" "$OUT"

now() { date +%s.%N; }
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

movie_file() {
  case $1 in
    tv*) echo "$MOVIES/$1.ts" ;;
    hdr*) echo "$MOVIES/$1.mkv" ;;
    *) echo "$MOVIES/$1.mp4" ;;
  esac
}
# Makes the movie named $1 once: ffmpeg's test source through the rest of the arguments (input
# options, then filters and encoder), written beside its file and renamed when whole.
encode_once() {
  local file
  file=$(movie_file "$1")
  shift
  [ -s "$file" ] && return
  echo "# making $file" >&2
  ffmpeg -nostdin -v error -y -f lavfi "$@" "$file.part.${file##*.}" ||
    fail "ffmpeg could not make $file"
  mv "$file.part.${file##*.}" "$file"
}
# A movie named HEIGHTpRATE-SECONDSs-gKEYFRAMEDISTANCE (16:9): H.264 from ffmpeg's test source.
make_movie() {
  [[ $1 == tv* ]] && { make_tv_movie "$1"; return; }
  [[ $1 == hdr* ]] && { make_hdr_movie "$1"; return; }
  [[ $1 =~ ^([0-9]+)p([0-9]+)-([0-9]+)s-g([0-9]+)$ ]] || fail "no movie is named like $1"
  local height=${BASH_REMATCH[1]} rate=${BASH_REMATCH[2]} seconds=${BASH_REMATCH[3]}
  local distance=${BASH_REMATCH[4]}
  encode_once "$1" -i "testsrc2=size=$((height * 16 / 9 / 2 * 2))x$height:rate=$rate" \
    -t "$seconds" -c:v libx264 -preset ultrafast -g "$distance" -pix_fmt yuv420p
}
# A movie named tv1080i-SECONDSs: fields 1/59.94 s apart from a moving source, about 16 Mb/s.
make_tv_movie() {
  [[ $1 =~ ^tv1080i-([0-9]+)s$ ]] || fail "no movie is named like $1"
  encode_once "$1" -i "testsrc2=size=1440x1080:rate=60000/1001" \
    -vf "interlace=scan=tff:lowpass=off" -t "${BASH_REMATCH[1]}" -c:v mpeg2video -b:v 16M \
    -maxrate 20M -bufsize 8M -g 15 -bf 2 -flags +ilme+ildct -top 1 -aspect 16:9
}
# A movie named hdr1080p-SECONDSs: the test source lifted to PQ with SDR white at 203 nits.
make_hdr_movie() {
  [[ $1 =~ ^hdr1080p-([0-9]+)s$ ]] || fail "no movie is named like $1"
  encode_once "$1" -i "testsrc2=size=1920x1080:rate=30" -t "${BASH_REMATCH[1]}" \
    -vf "format=gbrp,zscale=tin=bt709:pin=bt709:rin=full:t=smpte2084:p=bt2020:m=bt2020nc:r=limited:npl=203,format=yuv420p10le" \
    -c:v libx265 -preset ultrafast -x265-params \
    "log-level=error:keyint=60:colorprim=bt2020:transfer=smpte2084:colormatrix=bt2020nc:max-cll=1000,400:master-display=G(13250,34500)B(7500,3000)R(34000,16000)WP(15635,16450)L(10000000,1)"
}
read -ra MOVIE_NAMES <<<"${MOVIE_NAMES:-720p30-600s-g60 1080p30-300s-g250 tv1080i-600s}"
for name in "${MOVIE_NAMES[@]}"; do make_movie "$name"; done

wine_session "$OUT"

# Wine's own chatter (ALSA and the like) goes to wine.log with bench_sheet's errors.
bench_sheet() {
  (cd "$OUT" && "$WINE" "$EXE" "$@" </dev/null 2>>"$OUT/wine.log") | tr -d '\r'
}

# The program's own copy, so that its settings file is the benchmark's.
PROGRAM=$OUT/program
rm -rf "$PROGRAM" && mkdir -p "$PROGRAM"
cp "$BENCH_BUILD/Pindarel.exe" "$BENCH_BUILD"/*.dll "$PROGRAM/"

# Runs "$@" (which prints one number of seconds) once, or three times for the median when the
# first run is short.
timed_cases() {
  local first
  first=$("$@") || return 1
  if awk -v s="$first" -v l="$LONG_RUN" 'BEGIN { exit !(s > l) }'; then
    echo "$first"
    return
  fi
  { echo "$first"; "$@"; "$@"; } | median
}

# One bench_sheet run: its result line is kept, its total printed.
pindarel_run() {
  local line
  line=$(bench_sheet "$@" | grep '^sheet ') || { echo "bench_sheet $* failed: see $OUT/wine.log" >&2; return 1; }
  echo "$line" >>"$OUT/lines.txt"
  field total <<<"$line"
}
field() { tr ' ' '\n' | awk -F= -v k="$1" '$1 == k { print $2 }'; }

# ffmpeg, one seeking input per cell, each writing one BMP.
ffmpeg_seek() {
  local movie=$1 frames=$2 rate=$3 args=() outputs=() i=0
  rm -rf "$OUT/seek" && mkdir -p "$OUT/seek"
  for f in $frames; do
    # A quarter frame before the frame's start: ffmpeg keeps the first frame at or after -ss.
    args+=(-ss "$(awk -v f="$f" -v r="$rate" 'BEGIN { t = (f - 0.25) / r; printf "%.6f", t < 0 ? 0 : t }')"
      -i "$movie")
    outputs+=(-map "$i:v:0" -vf "${TREATMENT}scale=$CELL_WIDTH:-2:flags=lanczos" -frames:v 1 -update 1
      "$OUT/seek/cell$i.bmp")
    i=$((i + 1))
  done
  local start
  start=$(now)
  ffmpeg -nostdin -v error -y "${args[@]}" "${outputs[@]}" || { echo "ffmpeg seek failed" >&2; return 1; }
  awk -v a="$start" -v b="$(now)" 'BEGIN { print b - a }'
}

# ffmpeg, one pass through the movie: select the frames, scale, tile them into one sheet.
ffmpeg_pass() {
  local movie=$1 frames=$2 grid=$3 expression=""
  for f in $frames; do expression+="${expression:++}eq(n\\,$f)"; done
  local start
  start=$(now)
  ffmpeg -nostdin -v error -y -i "$movie" \
    -vf "select='$expression',${TREATMENT}scale=$CELL_WIDTH:-2:flags=lanczos,tile=$grid" -frames:v 1 \
    -update 1 "$OUT/pass.bmp" || { echo "ffmpeg pass failed" >&2; return 1; }
  awk -v a="$start" -v b="$(now)" 'BEGIN { print b - a }'
}

# Pindarel.exe, unattended: one sheet of the movie in the grid of the cell count.
program_run() {
  local movie=$1 grid columns rows start switches=()
  [ "${3:-}" = extras ] && switches=(/stamp /header /skipblank)
  grid=$(grid_of "$2")
  columns=${grid%x*}
  rows=${grid#*x}
  # Both movies are 16:9: cells of ffmpeg's size, 320 x 180.
  printf '[set]\r\nWidth=%d\r\nHeight=%d\r\nCol=%d\r\nRow=%d\r\nSizeType=0\r\nAspect=0\r\nImgType=0\r\n' \
    "$CELL_WIDTH" $((CELL_WIDTH * 9 / 16)) "$columns" "$rows" >"$PROGRAM/Pindarel.ini"
  start=$(now)
  (cd "$PROGRAM" && "$WINE" Pindarel.exe "/out:$(windows_path "$OUT")" /name:program /bmp "${switches[@]}" \
    "$(windows_path "$movie")" </dev/null >/dev/null 2>>"$OUT/wine.log") ||
    { echo "Pindarel.exe failed on $movie: see $OUT/wine.log" >&2; return 1; }
  awk -v a="$start" -v b="$(now)" 'BEGIN { print b - a }'
}

grid_of() {  # the grid bench_sheet lays the cells out in
  awk -v c="$1" 'BEGIN {
    if (c % 10 == 0) { print "10x" c / 10; exit }
    cols = 1; for (d = 1; d * d <= c; d++) if (c % d == 0) cols = c / d
    print cols "x" c / cols }'
}

rm -f "$OUT/all-lines.txt" "$OUT/rows.txt" "$OUT/wine.log"
echo "# $(date -u +%FT%TZ), $(nproc) CPUs, load average $(cut -d' ' -f1-3 /proc/loadavg)," \
  "$(ffmpeg -version | awk 'NR == 1 { print "ffmpeg " $3 }'), $("$WINE" --version)"
for name in "${MOVIE_NAMES[@]}"; do
  movie=$(movie_file "$name")
  # Interlaced frames are deinterlaced on ffmpeg's side too (in the pass, only those selected).
  TREATMENT=""
  [[ $name == tv* ]] && TREATMENT="yadif,"
  # HDR is tone-mapped to SDR on ffmpeg's side too.
  [[ $name == hdr* ]] &&
    TREATMENT="zscale=t=linear:npl=203,format=gbrpf32le,zscale=p=bt709,tonemap=hable:desat=0,zscale=t=bt709:m=bt709:r=tv,format=yuv420p,"
  rate=$(ffprobe -v error -select_streams v:0 -show_entries stream=r_frame_rate -of csv=p=0 "$movie")
  for cells in "${CELL_COUNTS[@]}"; do
    # The worker's own moments, from each engine; ffmpeg gets the frames holding the libraries'.
    bench_sheet "$(windows_path "$movie")" "$cells" libav --moments >"$OUT/moments-libav.txt"
    # Where DirectShow opens no movie (a transport stream under Wine), the libraries' moments stand.
    bench_sheet "$(windows_path "$movie")" "$cells" directshow --moments >"$OUT/moments-ds.txt" ||
      cp "$OUT/moments-libav.txt" "$OUT/moments-ds.txt"
    [ "$(wc -l <"$OUT/moments-libav.txt")" = "$cells" ] || fail "no moments for $name"
    frames=$(awk -v r="$rate" 'BEGIN { split(r, q, "/"); fps = q[1] / q[2] }
      { printf "%d ", int($1 * fps + 1e-6) }' "$OUT/moments-libav.txt")
    differ=$(paste "$OUT/moments-libav.txt" "$OUT/moments-ds.txt" |
      awk '{ d = $1 - $2; if (d < 0) d = -d; if (d > m) m = d } END { printf "%.1f", m * 1000 }')
    echo "# $name, $cells cells: DirectShow's moments differ from the libraries' by up to $differ ms"
    for engine in "${ENGINES[@]}"; do
      rm -f "$OUT/lines.txt"
      seconds=$(timed_cases pindarel_run "$(windows_path "$movie")" "$cells" "$engine") || fail "bench_sheet failed"
      cat "$OUT/lines.txt" >>"$OUT/all-lines.txt"
      parts=()
      for part in pause open frame_at; do
        parts+=("$(while read -r line; do field $part <<<"$line"; done <"$OUT/lines.txt" | median)")
      done
      echo "$name $cells pindarel-$engine $seconds ${parts[*]}" >>"$OUT/rows.txt"
      peak=$(while read -r line; do field peak_mb <<<"$line"; done <"$OUT/lines.txt" | sort -g | tail -n 1)
      echo "# $name, $cells cells, $engine: peak working set $peak MB (the largest of its runs)"
    done
    # The 4K peak wants the worker's memory alone (ffmpeg's 100-input seek fails on 4K).
    [ -n "${PEAK_ONLY:-}" ] && continue
    seconds=$(timed_cases program_run "$movie" "$cells") || fail "Pindarel.exe failed"
    echo "$name $cells Pindarel.exe $seconds - - -" >>"$OUT/rows.txt"
    seconds=$(timed_cases program_run "$movie" "$cells" extras) || fail "Pindarel.exe failed"
    echo "$name $cells Pindarel.exe+extras $seconds - - -" >>"$OUT/rows.txt"
    seconds=$(timed_cases ffmpeg_seek "$movie" "$frames" "$rate") || fail "ffmpeg seek failed"
    echo "$name $cells ffmpeg-seek $seconds 0 - -" >>"$OUT/rows.txt"
    seconds=$(timed_cases ffmpeg_pass "$movie" "$frames" "$(grid_of "$cells")") || fail "ffmpeg pass failed"
    echo "$name $cells ffmpeg-pass $seconds 0 - -" >>"$OUT/rows.txt"
  done
done
echo "# load average at the end $(cut -d' ' -f1-3 /proc/loadavg)"

# Per movie and cell count, the ratio of every way to the faster ffmpeg way (below 1: faster
# than ffmpeg), with the worker's pauses and without them. open and frame_at: time inside the
# frame source (medians of the runs), part of the total.
awk '
  { key = $1 " " $2; n[key]++; row[key, n[key]] = $0
    if ($3 ~ /^ffmpeg/ && (!(key in best) || $4 < best[key])) best[key] = $4
    if (!(key in seen)) { seen[key] = 1; order[++keys] = key } }
  END {
    fmt = "%-18s %5s  %-19s %8s %9s %6s %8s %8s %9s %9s\n"
    printf fmt, "movie", "cells", "way", "seconds", "s/cell", "pause", "open", "frame_at",
      "vs_ffmpeg", "no_pause"
    for (k = 1; k <= keys; k++) {
      key = order[k]
      for (i = 1; i <= n[key]; i++) {
        split(row[key, i], f, " ")
        b = best[key]
        printf "%-18s %5d  %-19s %8.2f %9.3f %6.2f %8s %8s %9.2f %9.2f\n", f[1], f[2], f[3], f[4],
          f[4] / f[2], f[5], f[6], f[7], f[4] / b, (f[4] - f[5]) / b
      }
    }
  }' "$OUT/rows.txt" | tee "$OUT/table.txt"
