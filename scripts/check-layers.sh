#!/usr/bin/env bash
# Fails when a source folder includes a header of a folder it must not use: each folder may
# include only itself and the folders below it, so the folders never include each other in a
# circle; and when files of one folder include each other in a circle. The tools and the
# benchmarks count as folders too: they share with the tests only what harness/ holds, and never
# include tests/.
set -euo pipefail
cd "$(dirname "$0")/.."
declare -A allowed=(
  [base]="base"
  [imaging]="base imaging"
  [sheet]="base sheet"
  [ui]="base ui"
  [capture]="base imaging sheet capture"
  [app]="base imaging sheet capture ui app resources"
  [harness]="base imaging sheet capture harness"
  [bench]="base imaging sheet capture harness bench"
  [tools]="base imaging sheet capture ui app resources harness tools"
)
status=0
for folder in "${!allowed[@]}"; do
  while IFS=: read -r file line include; do
    target=${include#*\"}
    target=${target%%/*}
    case " ${allowed[$folder]} " in
      *" $target "*) ;;
      *) echo "$file:$line: $folder/ may not include $target/ ($include)"; status=1 ;;
    esac
  done < <(grep -rn --include='*.h' --include='*.cpp' -E '^#include "[a-z]+/' "$folder" || true)
done
# Inside a folder, the files (a header and its source count as one) include each other without
# a circle either: tsort finds any.
for folder in "${!allowed[@]}"; do
  while IFS= read -r dir; do
    pairs=$({ grep -Hn -E '^#include "' "$dir"/*.h "$dir"/*.cpp 2>/dev/null || true; } |
      while IFS=: read -r file _ include; do
        target=${include#*\"}
        target=${target%\"*}
        [ "$(dirname "$target")" = "$dir" ] || continue
        from=$(basename "${file%.*}")
        to=$(basename "${target%.*}")
        [ "$from" = "$to" ] || echo "$from $to"
      done)
    [ -n "$pairs" ] || continue
    if ! loop=$(tsort <<<"$pairs" 2>&1 >/dev/null) || [ -n "$loop" ]; then
      echo "$dir/: files include each other in a circle:"
      grep -v '^tsort: -: input contains a loop:' <<<"$loop" | sed 's/^tsort: /  /'
      status=1
    fi
  done < <(find "$folder" -type d)
done
[ $status = 0 ] && echo "check-layers: every include goes to the same folder or one below, and no files include each other in a circle"
exit $status
