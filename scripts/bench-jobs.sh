#!/usr/bin/env bash
# How an unattended folder run scales with movies made at once: the real Pindarel.exe over 200
# small movies (the soak folder's 20, each ten times as hard links, their sheets named after them
# with extension and size, so no two share a name), once with /jobs:1 and once
# without /jobs (as many as the cores and the memory allow), and prints for each the time, the
# peak memory and the mean memory over each quarter of the sheets (by the sheets saved when it
# was read), so a run that holds on to memory shows. Memory is VmRSS and RssAnon (what Wine gives as the working
# set and private bytes) of the Linux process the program runs in, read every 0.1 s.
# Environment: COPIES (10), CORES ("" for all; else a taskset core list such as 0,1).
set -euo pipefail
dir=$(dirname "$0")
source "$dir/env.sh"

COPIES=${COPIES:-10}
CORES=${CORES:-}
SOAK=$BUILD/soak-movies
OUT=$BUILD/bench-jobs
bash "$dir/soak-movies.sh" "$SOAK"
bash "$ROOT/scripts/build.sh" >/dev/null

# The movies, and a program folder of its own whose settings file takes all five containers.
FOLDER=$OUT/movies
rm -rf "$OUT" && mkdir -p "$FOLDER" "$OUT/program"
for copy in $(seq 1 "$COPIES"); do
  for movie in "$SOAK"/*; do ln "$movie" "$FOLDER/$copy-$(basename "$movie")"; done
done
cp "$BUILD/out/Pindarel.exe" "$BUILD/out/"*.dll "$OUT/program/"
printf '[set]\r\nDir_ExtName=avi;mp4;mkv;wmv;ts\r\nDir_ExFlag=1\r\n' >"$OUT/program/Pindarel.ini"
wine_session "$OUT"

pin=()
[ -n "$CORES" ] && pin=(taskset -c "$CORES")
movies=$(find "$FOLDER" -type f | wc -l)
echo "# $(date -u +%FT%TZ), $(nproc) CPUs$([ -n "$CORES" ] && echo ", pinned to $CORES"), load average" \
  "$(cut -d' ' -f1-3 /proc/loadavg), $("$WINE" --version), $movies movies"
printf "%-8s %8s %8s %9s %9s %9s %9s %9s %9s\n" run seconds sheets "peak MB" "anon MB" "1st 1/4" 2nd 3rd 4th
for run in one all; do
  sheets=$OUT/sheets-$run && mkdir -p "$sheets"
  jobs=()
  [ $run = one ] && jobs=(/jobs:1)
  : >"$OUT/$run.out"
  : >"$OUT/$run.memory"
  start=$(date +%s.%N)
  # The program's Linux process is the shell that becomes Wine's loader.
  (cd "$OUT/program" && exec "${pin[@]}" sh -c 'echo $$ >"$0"; exec "$@"' "$OUT/$run.pid" \
    "$WINE" Pindarel.exe "${jobs[@]}" /overwrite "/out:$(windows_path "$sheets")" \
    "$(windows_path "$FOLDER")" >"$OUT/$run.out" 2>"$OUT/$run.err" </dev/null) &
  runner=$!
  while kill -0 $runner 2>/dev/null; do
    pid=$(cat "$OUT/$run.pid" 2>/dev/null || true)
    if [ -n "$pid" ] && [ -r /proc/$pid/status ]; then
      awk -v done="$(tr -d '\r' <"$OUT/$run.out" | grep -c . || true)" \
        '/^VmRSS:/ { rss = $2 } /^RssAnon:/ { anon = $2 } END { if (rss) print done, rss / 1024, anon / 1024 }' \
        /proc/$pid/status >>"$OUT/$run.memory" 2>/dev/null || true
    fi
    sleep 0.1
  done
  status=0
  wait $runner || status=$?
  seconds=$(echo "$(date +%s.%N) - $start" | bc)
  made=$(tr -d '\r' <"$OUT/$run.out" | grep -c . || true)
  [ $status = 0 ] || fail "the run $run ended with $status after $made sheets: see $OUT/$run.err"
  awk -v run=$run -v seconds="$seconds" -v made="$made" '
    { if ($2 > peak) peak = $2; if ($3 > anon) anon = $3
      q = int($1 * 4 / made); if (q > 3) q = 3; sum[q] += $2; count[q]++ }
    END {
      printf "%-8s %8.1f %8d %9.0f %9.0f", run, seconds, made, peak, anon
      for (q = 0; q < 4; q++) printf " %9s", count[q] ? sprintf("%.0f", sum[q] / count[q]) : "-"
      printf "\n"
    }' "$OUT/$run.memory"
done | tee "$OUT/table.txt"
# The same sheets either way.
if diff -rq "$OUT/sheets-one" "$OUT/sheets-all" >/dev/null; then
  echo "# the sheets of both runs are the same bytes"
else
  fail "the sheets of the two runs differ: diff -r $OUT/sheets-one $OUT/sheets-all"
fi
