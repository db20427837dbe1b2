#!/usr/bin/env bash
# Everything before the first build: packages, cross-built libraries, the Wine prefix.
set -euo pipefail
dir=$(dirname "$0")
bash "$dir/install-packages.sh"
bash "$dir/build-deps.sh"
bash "$dir/wine-prefix.sh"
