#!/usr/bin/env bash
# Cross-builds libjpeg-turbo (Debian source package), GoogleTest (Debian's sources), dav1d and
# FFmpeg's libraries (Debian source packages, see build-dav1d.sh and build-ffmpeg.sh) into
# build/deps. Each is skipped once built.
set -euo pipefail
source "$(dirname "$0")/env.sh"
TOOLCHAIN=$ROOT/cmake/mingw-w64-x86_64.cmake
mkdir -p "$DEPS/src"

if [ ! -f "$DEPS/jpeg/lib/libjpeg.a" ]; then
  srcdir=$(debian_source libjpeg-turbo)
  cmake -S "$srcdir" -B "$DEPS/src/jpeg-build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$DEPS/jpeg" -DENABLE_SHARED=OFF \
    -DENABLE_STATIC=ON -DWITH_SIMD=ON -DWITH_TURBOJPEG=OFF -DCMAKE_ASM_NASM_COMPILER=nasm \
    >"$DEPS/src/jpeg-configure.log" 2>&1 || fail "libjpeg-turbo configure failed: see $DEPS/src/jpeg-configure.log"
  cmake --build "$DEPS/src/jpeg-build" --target jpeg-static >"$DEPS/src/jpeg-build.log" 2>&1 \
    || fail "libjpeg-turbo build failed: see $DEPS/src/jpeg-build.log"
  mkdir -p "$DEPS/jpeg/lib" "$DEPS/jpeg/include"
  cp "$DEPS/src/jpeg-build/libjpeg.a" "$DEPS/jpeg/lib/"
  cp "$srcdir"/jpeglib.h "$srcdir"/jmorecfg.h "$srcdir"/jerror.h "$DEPS/src/jpeg-build/jconfig.h" "$DEPS/jpeg/include/"
fi

# Its licence goes into the release archive beside the program it is built into.
if [ ! -f "$DEPS/jpeg/share/LICENSE.md" ]; then
  srcdir=$(debian_source libjpeg-turbo)
  mkdir -p "$DEPS/jpeg/share"
  cp "$srcdir"/LICENSE.md "$srcdir"/README.ijg "$DEPS/jpeg/share/"
  (cd "$DEPS/src" && ls libjpeg-turbo_*.dsc) >"$DEPS/jpeg/share/source.txt"
fi

if [ ! -f "$DEPS/gtest/lib/libgtest.a" ]; then
  [ -d /usr/src/googletest ] || fail "/usr/src/googletest is missing (package googletest)"
  cmake -S /usr/src/googletest -B "$DEPS/src/gtest-build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$DEPS/gtest" -DBUILD_GMOCK=OFF \
    -Dgtest_disable_pthreads=OFF >"$DEPS/src/gtest-configure.log" 2>&1 \
    || fail "googletest configure failed: see $DEPS/src/gtest-configure.log"
  cmake --build "$DEPS/src/gtest-build" --target install >"$DEPS/src/gtest-build.log" 2>&1 \
    || fail "googletest build failed: see $DEPS/src/gtest-build.log"
fi

# FFmpeg's configure looks for dav1d, so it comes first.
bash "$ROOT/scripts/build-dav1d.sh"
bash "$ROOT/scripts/build-ffmpeg.sh"
