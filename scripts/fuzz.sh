#!/usr/bin/env bash
# Do damaged movies crash, hang or fool the program? Makes COUNT mutated copies (bytes flipped,
# the file cut short, ranges zeroed or scribbled over; reproducible from SEED) of small ordinary
# movies of every container and codec the program reads, and puts each through the real capture
# worker and MovieSource under Wine, LIMIT seconds at most a movie (bench/BenchFuzz.cpp).
# A crash or a hang ends bench_fuzz.exe; the script notes it, writes the movie that did it to
# build/fuzz/findings and goes on with the next one.
# Prints per container the movies tried, saved and refused, then the crashes, hangs, sheets saved
# from no frame at all, the slowest movies and the process's memory at the end.
# Usage: scripts/fuzz.sh [COUNT]   (1000)
# Environment: SEED (1), LIMIT (30), BENCH_BUILD (a build folder where only bench_fuzz is built;
# without it scripts/build.sh builds build/out).
# To look at one movie again: bench_fuzz.exe make ORIGINALS SEED N FILE.
# A tool like the benchmarks, not a test: it takes about a second a movie.
set -euo pipefail
dir=$(dirname "$0")
source "$dir/env.sh"
command -v ffmpeg >/dev/null || fail "ffmpeg is missing (scripts/install-packages.sh)"

COUNT=${1:-1000}
SEED=${SEED:-1}
LIMIT=${LIMIT:-30}
bench_build bench_fuzz
EXE=$BENCH_BUILD/bench/bench_fuzz.exe
ORIGINALS=$BUILD/fuzz-movies
OUT=$BUILD/fuzz
WORK=$OUT/work
FINDINGS=$OUT/findings
mkdir -p "$OUT" "$WORK" "$FINDINGS"

# One thread per encoder and no muxer dates or random ids, so that the originals (and a seed's
# findings) are the same bytes on every machine.
ff() {
  ffmpeg -hide_banner -loglevel error -nostdin -y -filter_threads 1 "${@:1:$#-1}" \
    -threads 1 -fflags +bitexact "${@: -1}"
}
# x265 takes only its frame threads from -threads; its pool would still be sized by the machine,
# and where it gets none it writes another bitstream (no wavefronts). So: no pool at all.
x265_serial=pools=none:frame-threads=1:wpp=0:lookahead-slices=0

# The originals, made once: 2 s at 320x240 from ffmpeg's test sources, every container ffmpeg
# writes that the program reads, both engines' codecs (under Wine the libraries read 8-bit 4:2:0
# H.264, HEVC, VP9, MPEG-4, WMV and MPEG streams; DirectShow the rest), half of them with sound.
make_originals() {
  local stamp=$ORIGINALS.version-2
  [ -e "$stamp" ] && return
  echo "# making the originals in $ORIGINALS" >&2
  rm -rf "$ORIGINALS" "$ORIGINALS".version-* && mkdir -p "$ORIGINALS"
  local video=(-f lavfi -i "testsrc2=size=320x240:rate=25:duration=2")
  local sound=(-f lavfi -i "sine=frequency=440:duration=2")
  local o=$ORIGINALS
  ff "${video[@]}" "${sound[@]}" -c:v libx264 -preset veryfast -g 25 -pix_fmt yuv420p -c:a aac "$o/h264.mp4"
  ff "${video[@]}" -c:v libx264 -preset veryfast -g 25 -pix_fmt yuv420p10le "$o/h264-10bit.mkv"
  ff "${video[@]}" "${sound[@]}" -c:v libx264 -preset veryfast -g 25 -pix_fmt yuv420p -c:a libvorbis "$o/h264.mkv"
  ff "${video[@]}" "${sound[@]}" -c:v mpeg4 -vtag XVID -q:v 4 -c:a pcm_s16le "$o/mpeg4.avi"
  ff "${video[@]}" -c:v msmpeg4 -q:v 4 "$o/msmpeg4.avi"
  ff "${video[@]}" "${sound[@]}" -c:v libx264 -preset veryfast -g 25 -pix_fmt yuv420p -c:a mp2 "$o/h264.ts"
  ff "${video[@]}" -c:v libx264 -preset veryfast -g 25 -pix_fmt yuv420p -f mpegts -mpegts_m2ts_mode 1 "$o/h264.m2ts"
  ff "${video[@]}" "${sound[@]}" -c:v mpeg2video -q:v 4 -g 15 -c:a mp2 -f vob "$o/mpeg2.mpg"
  ff "${video[@]}" "${sound[@]}" -c:v wmv2 -q:v 4 -c:a wmav2 "$o/wmv2.wmv"
  ff "${video[@]}" -c:v wmv2 -q:v 4 -f asf "$o/wmv2.asf"
  ff "${video[@]}" "${sound[@]}" -c:v flv -q:v 4 -ar 44100 -c:a pcm_s16le "$o/flv1.flv"
  ff "${video[@]}" "${sound[@]}" -c:v libvpx-vp9 -deadline realtime -cpu-used 8 -b:v 300k -c:a libopus "$o/vp9.webm"
  ff "${video[@]}" -c:v libvpx -deadline realtime -cpu-used 8 -b:v 300k "$o/vp8.webm"
  ff "${video[@]}" "${sound[@]}" -c:v libx264 -preset veryfast -g 25 -pix_fmt yuv420p -c:a aac "$o/h264.mov"
  ff "${video[@]}" -c:v mjpeg -q:v 4 "$o/mjpeg.mov"
  ff "${video[@]}" -c:v libx265 -preset veryfast -x265-params log-level=error:$x265_serial:keyint=25 -tag:v hvc1 "$o/hevc.mp4"
  ff -f lavfi -i "testsrc2=size=352x288:rate=25:duration=2" -c:v h263 -q:v 4 "$o/h263.3gp"
  ff "${video[@]}" "${sound[@]}" -c:v libtheora -q:v 5 -c:a libvorbis "$o/theora.ogv"
  ff "${video[@]}" -c:v libaom-av1 -cpu-used 8 -b:v 200k "$o/av1.mkv"
  touch "$stamp"
}
make_originals

wine_session "$OUT"
log=$OUT/seed-$SEED.txt
: >"$log"
: >"$OUT/wine.log"
# Copies a DirectShow thread given up on kept open in an earlier run.
rm -f "$WORK"/*
started=$(date +%s)
next=0
# One process for as many movies as it gets through; a crash or a hang ends it, and the next
# process starts after the movie that did it.
while [ "$next" -lt "$COUNT" ]; do
  status=0
  (cd "$WORK" && "$WINE" "$EXE" run "$(windows_path "$ORIGINALS")" "$(windows_path "$WORK")" \
    "$SEED" "$next" $((COUNT - next)) "$LIMIT" </dev/null 2>>"$OUT/wine.log") |
    tr -d '\r' >>"$log" || status=$?
  last=$(sed -n 's/^start movie=\([0-9]*\) .*/\1/p' "$log" | tail -1)
  [ -n "$last" ] || fail "bench_fuzz started no movie (status $status): see $OUT/wine.log"
  if ! grep -q "^movie=$last " "$log"; then
    if ! grep -q "^hung movie=$last " "$log"; then
      sed -n "s/^start \(movie=$last .*\)/crash \1 status=$status/p" "$log" | tail -1 >>"$log"
    fi
    original=$(sed -n "s/^start movie=$last original=\([^ ]*\) .*/\1/p" "$log" | tail -1)
    (cd "$WORK" && "$WINE" "$EXE" make "$(windows_path "$ORIGINALS")" "$SEED" "$last" \
      "$(windows_path "$FINDINGS/seed$SEED-movie$last-$original")" </dev/null 2>>"$OUT/wine.log") >/dev/null
  fi
  next=$((last + 1))
done
echo "# seed $SEED: $COUNT movies in $(($(date +%s) - started)) s, at most $LIMIT s each;" \
  "$(date -u +%FT%TZ), $(nproc) CPUs, $("$WINE" --version)"

awk '
  function value(key,   i, kv) {
    for (i = 1; i <= NF; i++) { split($i, kv, "="); if (kv[1] == key) return kv[2] }
    return ""
  }
  /^movie=/ {
    o = value("original"); tried[o]++
    if (value("saved") == 1) saved[o]++; else refused[o]++
    engines[o "," value("engine")]++
    if (value("saved") == 1 && value("frames") == 0) { falseSaves++; list = list "\n  false save: " $0 }
    s = value("seconds") + 0
    if (s > longest) longest = s
    last = $0
  }
  /^hung / { hangs++; tried[value("original")]++; list = list "\n  " $0 }
  /^crash / { crashes++; tried[value("original")]++; list = list "\n  " $0 }
  END {
    printf "%-16s %6s %6s %8s  %s\n", "original", "tried", "saved", "refused", "engines"
    for (o in tried) {
      e = ""
      for (k in engines) { split(k, p, ","); if (p[1] == o) e = e sprintf("%s %d ", p[2], engines[k]) }
      printf "%-16s %6d %6d %8d  %s\n", o, tried[o], saved[o], refused[o], e
    }
    printf "crashes %d, hangs %d, sheets saved from no frame %d, longest movie %.1f s%s\n",
      crashes, hangs, falseSaves, longest, list
    printf "memory after the last movie of the last process: %s MB private, %s DirectShow threads stuck\n",
      value_of(last, "private_mb"), value_of(last, "stuck_threads")
  }
  function value_of(line, key,   n, f, i, kv) {
    n = split(line, f, " ")
    for (i = 1; i <= n; i++) { split(f[i], kv, "="); if (kv[1] == key) return kv[2] }
    return "-"
  }' "$log" | tee "$OUT/summary-seed-$SEED.txt"
echo "# the slowest movies:"
grep '^movie=' "$log" | sed 's/.*seconds=\([0-9.]*\).*/\1 &/' | sort -rn | head -10 | cut -d' ' -f2- |
  tee -a "$OUT/summary-seed-$SEED.txt"
