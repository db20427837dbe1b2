#!/usr/bin/env bash
# Does a long folder run hold on to memory? Runs bench_soak.exe under Wine over a folder of small
# movies, one mode after another (see bench/BenchSoak.cpp):
#   auto        the program's folder run, DirectShow or FFmpeg's libraries as it chooses;
#   directshow  the same, only through DirectShow;
#   libav       the same, only through FFmpeg's libraries;
#   bare        DirectShow alone as the program drives it: DirectShowSource per movie, opened,
#               its first frame cued and let go, on a thread of its own;
# and prints, per mode, the process's memory after movie 1, 50, 100 and 200, and its growth per
# movie fitted from movie 20 to the last one (least squares).
# auto and libav run MOVIES movies over the whole folder. The modes that read only through
# DirectShow run DS_MOVIES (a DirectShow movie takes over a second; 100 keep the script shorter)
# and leave out the MPEG transport streams: DirectShow under Wine cannot open them, and its
# GStreamer parser now and then hangs in RenderFile on one (bench_soak gives up on a movie after
# 60 s, and the script says so).
# Memory is shown two ways, as GetProcessMemoryInfo gives it: private bytes and working set, which
# Wine 8 takes from RssAnon and VmRSS of the Linux process it runs the program in (the program
# also reads those from /proc, as a check: rss_mb and rss_anon_mb in build/bench-soak/MODE.txt).
# The movies: 20 clips at 320x240 (AVI/MPEG-4, MP4/H.264, MKV/H.264, WMV and MPEG-TS, half of them
# with a sound track) from ffmpeg's test sources, made once in build/soak-movies. They run 2 s,
# but for the MP4s: 20 s with a key frame every second, which the libraries read ahead through
# two decoders.
# Environment: MOVIES (200), DS_MOVIES (200), MODES ("auto directshow libav bare"; also
# "synthetic", the worker with a source that reads no file), BENCH_BUILD (a build folder where only bench_soak is built; without it
# scripts/build.sh builds build/out).
set -euo pipefail
dir=$(dirname "$0")
source "$dir/env.sh"

bench_build bench_soak
EXE=$BENCH_BUILD/bench/bench_soak.exe

MOVIES=${MOVIES:-200}
DS_MOVIES=${DS_MOVIES:-200}
read -r -a MODE_LIST <<<"${MODES:-auto directshow libav bare}"
FOLDER=$BUILD/soak-movies
OUT=$BUILD/bench-soak
mkdir -p "$OUT"


bash "$dir/soak-movies.sh" "$FOLDER"

wine_session "$OUT"

# The program learns the id of the Linux process it runs in from the shell that becomes it.
# Lines are passed on as they come, so a run that ends early keeps its movies.
# A hung movie ends the program the hard way; the shell's report of that goes to the log as well.
soak() {
  { (cd "$OUT" && sh -c 'SOAK_UNIX_PID=$$ exec "$@"' soak "$WINE" "$EXE" "$@" </dev/null); } \
    2>>"$OUT/wine.log" | stdbuf -oL tr -d '\r'
}
# How many movies a mode runs, and whether it leaves out the transport streams: only FFmpeg's
# libraries read them (the program's own choice), DirectShow under Wine fails on them and now and
# then hangs in RenderFile on one, which would end the run.
movies_for() { case $1 in auto | libav | synthetic) echo "$MOVIES" ;; *) echo "$DS_MOVIES" ;; esac; }
skip_for() { case $1 in auto | libav | synthetic) ;; *) echo --skip-ts ;; esac; }

rm -f "$OUT/wine.log"
echo "# $(date -u +%FT%TZ), $(nproc) CPUs, load average $(cut -d' ' -f1-3 /proc/loadavg)," \
  "$("$WINE" --version), $(find "$FOLDER" -type f | wc -l) movies in the folder"
for mode in "${MODE_LIST[@]}"; do
  start=$(date +%s)
  status=0
  count=$(movies_for "$mode")
  # shellcheck disable=SC2046
  soak "$(windows_path "$FOLDER")" "$count" "$mode" $(skip_for "$mode") >"$OUT/$mode.txt" || status=$?
  lines=$(grep -c '^movie=' "$OUT/$mode.txt" || true)
  # A movie that hung ended the run (see BenchSoak.cpp); the movies before it still count.
  if grep -q '^hung ' "$OUT/$mode.txt"; then
    note="; HUNG in movie $lines ($(sed -n 's/^hung file=\([^ ]*\).*/\1/p' "$OUT/$mode.txt")), the run ended there"
  elif [ $status != 0 ] || [ "$lines" != $((count + 1)) ]; then
    fail "bench_soak $mode failed after $((lines - 1)) movies: see $OUT/wine.log"
  else
    note=""
  fi
  echo "# $mode: $((lines - 1)) movies$([ -n "$(skip_for "$mode")" ] && echo " (no .ts)") in $(($(date +%s) - start)) s;" \
    "$(awk '/^movie=/ && !/^movie=0 / && /done=0/ { n++ } END { print n + 0 }' "$OUT/$mode.txt") movies not done;" \
    "engines: $(sed -n '/^movie=0 /d; s/^movie=.* engine=\([^ ]*\).*/\1/p' "$OUT/$mode.txt" | sort | uniq -c |
      awk '{ printf "%s%s %s", s, $2, $1; s = ", " }')$note"
done

# Memory at the marks and the growth per movie fitted from movie 20 to the last one run, for each
# mode and measure.
for mode in "${MODE_LIST[@]}"; do
  awk -v mode="$mode" -v marks="1 50 100 200" '
    function value(key,   i, kv) {
      for (i = 1; i <= NF; i++) { split($i, kv, "="); if (kv[1] == key) return kv[2] }
      return "-"
    }
    /^movie=/ {
      n = value("movie") + 0
      private[n] = value("private_mb"); working[n] = value("working_set_mb")
      if (n > last) last = n
    }
    function fit(series, from,   x, sx, sy, sxx, sxy, count) {
      for (x = from; x <= last; x++) {
        sx += x; sy += series[x]; sxx += x * x; sxy += x * series[x]; count++
      }
      if (count < 2) return "-"
      return sprintf("%.3f", (count * sxy - sx * sy) / (count * sxx - sx * sx))
    }
    function row(measure, series,   i, m, line) {
      line = sprintf("%-18s %-8s", mode, measure)
      for (i = 1; i <= split(marks, m, " "); i++)
        line = line sprintf(" %8s", (m[i] in series) ? series[m[i]] : "-")
      printf "%s %8s %11s\n", line, fit(series, 20), last
    }
    END { row("private", private); row("working", working) }' "$OUT/$mode.txt"
done | {
  printf "%-18s %-8s %8s %8s %8s %8s %8s %11s\n" mode memory "1 (MB)" 50 100 200 "MB/movie" \
    "fit 20 to"
  cat
} | tee "$OUT/table.txt"
