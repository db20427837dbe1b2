#!/usr/bin/env bash
# Configures and builds the program, the tests and the benchmark into build/out.
set -euo pipefail
source "$(dirname "$0")/env.sh"
{
  cmake -S "$ROOT" -B "$BUILD/out" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release >"$BUILD/configure.log" 2>&1 || { cat "$BUILD/configure.log"; fail "cmake configure failed"; }
}
cmake --build "$BUILD/out" -- -k 0 || fail "build failed"
