#!/usr/bin/env bash
# Fails when a source folder includes a header of a folder it must not use: each folder may
# include only itself and the folders below it, so the folders never include each other in a
# circle.
set -euo pipefail
cd "$(dirname "$0")/.."
declare -A allowed=(
  [base]="base"
  [imaging]="base imaging"
  [sheet]="base sheet"
  [ui]="base ui"
  [capture]="base imaging sheet capture"
  [app]="base imaging sheet capture ui app resources"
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
[ $status = 0 ] && echo "check-layers: every include goes to the same folder or one below"
exit $status
