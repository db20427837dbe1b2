#!/usr/bin/env bash
# What does the real program make of a folder of movies? Runs Pindarel.exe under Wine,
# unattended, on every file in FOLDER and its subfolders (whatever the extension; names that begin
# with a dot are left out), one Wine process a movie with a time limit, and says for each one
# whether it made a sheet, refused the movie (with the program's messages), crashed (an exit code
# the program never gives: a Windows exception code's low byte, or a signal as 128 + its number)
# or hung (the time limit ran out), how long it took and how many cells show what ffmpeg shows at
# their moments.
#
#   scripts/corpus.sh FOLDER [REPORT]      (REPORT: build/corpus/report.md)
#
# The sheet is always the same small one, from a settings file in the program's own copy: 4 x 4
# cells of 160 x 120 pixels, the frame stretched to fill its cell (so no shown size or pixel shape
# changes the cells' size), BMP, no effect, no time window, no stamps, header or blank skipping.
# The comparison (scripts/corpus_compare.py) takes the program's moments: the length split into
# as many equal intervals as there are cells, each cell at the middle of its own. The program
# counts the length from its own reading of the movie; the comparison uses ffprobe's duration of
# the video stream (where the container gives none, as Matroska and FLV do, the end of the
# stream's last packet as ffprobe reads it), so where the two lengths differ the moments differ
# too. ffmpeg's frame for a moment
# is the one whose display interval holds it, treated as the program treats it (first field of
# an interlaced picture, HDR as SDR, the stream's colour matrix or the usual default, ffmpeg's
# autorotate), converted to RGB and scaled with Lanczos to the cell; a cell matches when its PSNR
# against it is at least MATCH_DB. A movie ffmpeg reads no video from is left out of the count.
#
# The report is a Markdown table, one row a movie, with the summary after it; the summary goes to
# the standard output as well. Beside the report, REPORT.work/movies/N/ (N: the row) keeps each
# movie's sheet, ffmpeg's cells in the same layout (ffmpeg.bmp), the program's output and
# messages; REPORT.work/cells.tsv holds each cell's PSNR.
# Environment: TIME_LIMIT (seconds a movie, 60), GSTREAMER (on, or off: Wine's DirectShow without
# GStreamer, which reads about what a stock Windows reads), MATCH_DB (30), PROGRAM_BUILD (the
# folder holding Pindarel.exe and FFmpeg's DLLs: build/out, which scripts/build.sh makes; they are
# copied before the first movie), WINEPREFIX (build/wineprefix), JOBS (ffmpeg processes at once
# for the comparison, 4).
# A tool like the benchmarks, not a test.
set -euo pipefail
dir=$(dirname "$0")
prefix=${WINEPREFIX:-}
source "$dir/env.sh"
[ -n "$prefix" ] && export WINEPREFIX=$prefix
command -v ffmpeg >/dev/null || fail "ffmpeg is missing (scripts/install-packages.sh)"
command -v ffprobe >/dev/null || fail "ffprobe is missing (scripts/install-packages.sh)"
command -v python3 >/dev/null || fail "python3 is missing"

[ $# -ge 1 ] && [ $# -le 2 ] || { sed -n 's/^#   //p' "$0" >&2; exit 2; }
[ -d "$1" ] || fail "$1 is not a folder"
FOLDER=$(cd "$1" && pwd)
REPORT=$(realpath -m "${2:-$BUILD/corpus/report.md}")
# Everything but the report, in a folder named after it.
report_name=$(basename "$REPORT")
OUT=$(dirname "$REPORT")/${report_name%.*}.work
TIME_LIMIT=${TIME_LIMIT:-60}
MATCH_DB=${MATCH_DB:-30}
GSTREAMER=${GSTREAMER:-on}
PROGRAM_BUILD=${PROGRAM_BUILD:-$BUILD/out}
CELL_WIDTH=160
CELL_HEIGHT=120
COLUMNS=4
ROWS=4
export MATCH_DB
case $GSTREAMER in
  on) ;;
  off) export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:+$WINEDLLOVERRIDES;}winegstreamer=d" ;;
  *) fail "GSTREAMER is on or off, not $GSTREAMER" ;;
esac
[ -f "$PROGRAM_BUILD/Pindarel.exe" ] ||
  fail "no Pindarel.exe in $PROGRAM_BUILD (scripts/build.sh makes it)"

# The program's own copy, so that a build meanwhile changes nothing and the settings are ours.
PROGRAM=$OUT/program
rm -rf "$PROGRAM" "$OUT/movies" && mkdir -p "$PROGRAM" "$OUT/movies"
cp "$PROGRAM_BUILD/Pindarel.exe" "$PROGRAM_BUILD"/*.dll "$PROGRAM/"
printf '%s\r\n' '[set]' Option=0 ConvFlag=0 ImgType=0 "Width=$CELL_WIDTH" "Height=$CELL_HEIGHT" \
  "Col=$COLUMNS" "Row=$ROWS" Aspect=0 SizeType=0 Effect=0 TimeEnable=0 >"$PROGRAM/Pindarel.ini"

movies=()
while IFS= read -r -d '' movie; do movies+=("$movie"); done < <(
  find "$FOLDER" \( -path "$OUT" -o -path "$REPORT" -o -name '.*' \) -prune -o -type f -print0 |
    sort -z)
[ ${#movies[@]} -gt 0 ] || fail "no files in $FOLDER"

# Windows never shows on anyone's screen: a display of our own.
private_display
wine_session "$OUT"

now() { date +%s.%N; }
# One field of the comparison's line.
field() { tr '\t' '\n' <<<"$comparison" | sed -n "s/^$1=//p"; }
# The program writes UTF-8 to a redirected stream; Wine's and GStreamer's own diagnostics are left out, and
# so are Wine's notes ("wine: ..."), which the crash column reads instead.
program_lines() {
  tr -d '\r' <"$1" |
    grep -v -e '^$' -e '^(wine:' -e '^ALSA lib' -e 'GStreamer-' -e ':fixme:' -e ':err:' \
      -e '^wine: ' || true
}
# Whether ffmpeg decodes a picture of the movie at all.
ffmpeg_reads() {
  local frames
  frames=$(timeout 60 ffprobe -v error -select_streams V:0 -read_intervals '%+#1' -count_frames \
    -show_entries stream=nb_read_frames -of csv=p=0 "$1" 2>/dev/null | head -1) || true
  [[ $frames == [1-9]* ]]
}
# A table cell: one line, no column bar.
cell_text() { tr '\n\t' '  ' | sed -e 's/|/\\|/g' -e 's/ *$//'; }

{
  echo "# Pindarel over $FOLDER"
  echo
  echo "$(date -u +%FT%TZ), $("$WINE" --version), GStreamer $GSTREAMER, time limit $TIME_LIMIT s," \
    "${COLUMNS}x$ROWS cells of ${CELL_WIDTH}x$CELL_HEIGHT," \
    "a cell matches ffmpeg's at $MATCH_DB dB or more."
  echo
  echo "| # | movie | result | message | exit | seconds | matching | ffprobe length |"
  echo "|---|---|---|---|---|---|---|---|"
} >"$REPORT"
: >"$OUT/results.tsv"
printf 'movie\tpsnr\n' >"$OUT/cells.tsv"

index=0
for movie in "${movies[@]}"; do
  index=$((index + 1))
  name=${movie#"$FOLDER"/}
  work=$OUT/movies/$index
  mkdir -p "$work"
  status=0
  start=$(now)
  # The shell's own note of a crash ("Segmentation fault") is left out: the table says it.
  { (cd "$PROGRAM" && timeout -k 5 "$TIME_LIMIT" "$WINE" Pindarel.exe \
    "/out:$(windows_path "$work")" /name:sheet /bmp /overwrite "$(windows_path "$movie")" \
    </dev/null >"$work/stdout.txt" 2>"$work/stderr.txt") || status=$?; } 2>/dev/null
  seconds=$(awk -v a="$start" -v b="$(now)" 'BEGIN { printf "%.1f", b - a }')

  # The program's warnings name the movie first; the name is the row's already.
  program_lines "$work/stderr.txt" | subject="$(windows_path "$movie"): " awk '
    { s = ENVIRON["subject"]
      print substr($0, 1, length(s)) == s ? substr($0, length(s) + 1) : $0 }' >"$work/messages.txt"
  message=$(cell_text <"$work/messages.txt")
  # Wine names the exception of a crash: "wine: Unhandled page fault on ... (thread 0110), ...".
  wine_note=$(tr -d '\r' <"$work/stderr.txt" |
    sed -n 's/^wine: \(Unhandled [^(,]*[^(, ]\).*/\1/p' | head -1)
  sheet=$work/sheet.bmp
  [ -f "$sheet" ] || sheet=""
  timed_out=$(awk -v s="$seconds" -v l="$TIME_LIMIT" 'BEGIN { print (s + 0.05 >= l) ? 1 : 0 }')
  if [ "$status" = 124 ] || { [ "$status" = 137 ] && [ "$timed_out" = 1 ]; }; then
    result=hung
    message="no end after $TIME_LIMIT s${message:+; $message}"
  else
    case $status in
      0) result=made
        [ -n "$sheet" ] ||
          { result=refused; message="exit 0 but no sheet${message:+; $message}"; } ;;
      1 | 2 | 3) result=refused ;;
      *) result=crashed
        message="${wine_note:+$wine_note, }exit $status${message:+; $message}"
        [ -n "$sheet" ] && message="sheet saved, then $message" ;;
    esac
  fi
  matching=-
  length=-
  if [ -n "$sheet" ]; then
    comparison=$(python3 "$dir/corpus_compare.py" "$movie" "$sheet" "$CELL_WIDTH" \
      "$CELL_HEIGHT" "$COLUMNS" "$ROWS" "$work/ffmpeg.bmp" 2>"$work/compare.log" ||
      echo "error=the comparison failed")
    echo "$comparison" >"$work/comparison.txt"
    if [ -n "$(field error)" ]; then
      matching="not compared: $(field error)"
    else
      matching="$(field matching)/$((COLUMNS * ROWS))"
      noframe=$(field noframe)
      [ "$noframe" = 0 ] || matching+=" (ffmpeg: no frame for $noframe)"
    fi
    length=$(field length)
    length=${length:--}
    printf '%s\t%s\n' "$name" "$(field psnr)" >>"$OUT/cells.tsv"
  elif ffmpeg_reads "$movie"; then
    matching="- (ffmpeg decodes it)"
  else
    matching="- (ffmpeg decodes no picture)"
  fi
  printf '| %d | %s | %s | %s | %s | %s | %s | %s |\n' "$index" "$(cell_text <<<"$name")" \
    "$result" "${message:--}" "$status" "$seconds" "$matching" "$length" >>"$REPORT"
  # For the summary: the result, the message refused with, and the cells.
  decodes=-
  [[ $matching == "- (ffmpeg decodes it)" ]] && decodes=decodes
  printf '%s\t%s\t%s\t%s\t%s\n' "$result" "$(cell_text <"$work/messages.txt")" "${matching%% *}" \
    "$name" "$decodes" >>"$OUT/results.tsv"
  echo "# $index/${#movies[@]} $name: $result, $seconds s, cells $matching" >&2
done

summary=$(awk -F'\t' -v gst="$GSTREAMER" -v limit="$TIME_LIMIT" '
  { results[$1]++
    if ($1 == "refused") {
      m = $2 == "" ? "(no message)" : $2
      if (!(m in refusals)) order[++messages] = m
      refusals[m]++
    }
    if ($1 == "crashed" || $1 == "hung") odd = odd "\n  " $1 ": " $4
    if ($1 != "made" && $5 == "decodes") odd = odd "\n  no sheet, though ffmpeg decodes it: " $4
    if ($3 == "not") {
      unread++; odd = odd "\n  sheet not compared (ffmpeg reads no video): " $4
    } else if ($3 != "-") {
      split($3, c, "/"); matched += c[1]; cells += c[2]; sheets++
      if (c[1] < c[2]) odd = odd "\n  cells differ (" $3 "): " $4
    } }
  END {
    printf "%d movies, GStreamer %s, time limit %s s: made %d, refused %d, crashed %d, hung %d\n",
      NR, gst, limit, results["made"], results["refused"], results["crashed"], results["hung"]
    for (i = 1; i <= messages; i++) printf "  refused %d: %s\n", refusals[order[i]], order[i]
    printf "matching cells: %d of %d in %d sheets compared%s\n", matched, cells, sheets, odd
  }' "$OUT/results.tsv")
{
  echo
  echo '```'
  echo "$summary"
  echo '```'
} >>"$REPORT"
echo "$summary"
echo "# report: $REPORT"
