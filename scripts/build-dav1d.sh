#!/usr/bin/env bash
# Cross-builds dav1d, the AV1 decoder (Debian source package, BSD 2-clause), as a static library
# into build/deps/dav1d, where FFmpeg's configure finds it through pkg-config and builds it into
# avcodec. Only the library: no tools, tests or examples. Skipped once built.
set -euo pipefail
source "$(dirname "$0")/env.sh"
PREFIX=$DEPS/dav1d

if [ ! -f "$PREFIX/lib/libdav1d.a" ] || [ ! -f "$PREFIX/lib/pkgconfig/dav1d.pc" ]; then
  command -v meson >/dev/null || fail "meson is missing (scripts/install-packages.sh)"
  srcdir=$(debian_source dav1d)

  # The same posix-thread compilers as everything else; dav1d itself uses Windows' threads, and
  # the runtime is linked statically so avcodec imports no mingw DLL.
  cross=$DEPS/src/dav1d-cross.meson
  cat >"$cross" <<'EOF'
[binaries]
c = 'x86_64-w64-mingw32-gcc-posix'
cpp = 'x86_64-w64-mingw32-g++-posix'
ar = 'x86_64-w64-mingw32-ar'
strip = 'x86_64-w64-mingw32-strip'
windres = 'x86_64-w64-mingw32-windres'
nasm = 'nasm'

[properties]
c_link_args = ['-static-libgcc']
needs_exe_wrapper = true

[host_machine]
system = 'windows'
cpu_family = 'x86_64'
cpu = 'x86_64'
endian = 'little'
EOF

  build=$DEPS/src/dav1d-build
  rm -rf "$build"
  meson setup "$build" "$srcdir" --cross-file "$cross" --prefix "$PREFIX" --libdir lib \
    --buildtype release --default-library static -Denable_tools=false -Denable_tests=false \
    -Denable_examples=false -Denable_docs=false -Denable_asm=true \
    >"$DEPS/src/dav1d-configure.log" 2>&1 \
    || fail "dav1d configure failed: see $DEPS/src/dav1d-configure.log"
  ninja -C "$build" install >"$DEPS/src/dav1d-build.log" 2>&1 \
    || fail "dav1d build failed: see $DEPS/src/dav1d-build.log"
fi

# Its licence goes into the release archive beside avcodec, which it is built into.
if [ ! -f "$PREFIX/share/COPYING" ]; then
  srcdir=$(debian_source dav1d)
  mkdir -p "$PREFIX/share"
  cp "$srcdir"/COPYING "$PREFIX/share/"
  (cd "$DEPS/src" && ls dav1d_*.dsc) >"$PREFIX/share/source.txt"
fi
