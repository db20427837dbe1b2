#!/usr/bin/env bash
# Cross-builds FFmpeg's libavformat, libavcodec, libavutil and libswscale (Debian source package)
# into build/deps/ffmpeg as DLLs with import libraries, with dav1d (build-dav1d.sh, run first)
# and zlib built into avcodec. LGPL only: nothing GPL or nonfree is enabled. Skipped once built.
set -euo pipefail
source "$(dirname "$0")/env.sh"
PREFIX=$DEPS/ffmpeg
DAV1D=$DEPS/dav1d
DLLS=(avformat-59.dll avcodec-59.dll avutil-57.dll swscale-6.dll)

installed=1
for dll in "${DLLS[@]}"; do [ -f "$PREFIX/bin/$dll" ] || installed=0; done
for lib in avformat avcodec avutil swscale; do [ -f "$PREFIX/lib/lib$lib.dll.a" ] || installed=0; done
[ -f "$PREFIX/configuration.txt" ] || installed=0
# A build from before dav1d was added cannot decode AV1: build it again.
grep -q -- '--enable-libdav1d' "$PREFIX/configuration.txt" 2>/dev/null || installed=0
# Nor one whose DLLs Wine must read in at every start (see the link flags below).
grep -q -- '--file-alignment' "$PREFIX/configuration.txt" 2>/dev/null || installed=0
# Nor one with only the few decoders of earlier builds.
grep -q -- '--enable-zlib' "$PREFIX/configuration.txt" 2>/dev/null || installed=0
[ $installed = 1 ] && exit 0

[ -f "$DAV1D/lib/pkgconfig/dav1d.pc" ] || fail "dav1d is not built: run scripts/build-dav1d.sh first"
srcdir=$(debian_source ffmpeg)

# Every video decoder of this FFmpeg (allcodecs.c lists them before its sound codecs), but those
# that drive hardware and the few sound decoders among them: whatever old or odd movie a user has,
# the libraries read it on any Windows. Sound is never decoded; the header names a sound track from
# the codec descriptors. AV1 is decoded by dav1d: FFmpeg 5.1's own "av1" decoder only drives
# hardware decoders.
video_decoders() {
  awk '/^\/\* audio codecs \*\//{exit} {print}' "$srcdir/libavcodec/allcodecs.c" |
    sed -n 's/^extern const FFCodec ff_\([a-z0-9_]*\)_decoder;$/\1/p' |
    grep -Ev '_(crystalhd|mediacodec|mmal|qsv|rkmpp|v4l2m2m)$' |
    grep -Evx 'comfortnoise|dvaudio|eightsvx_exp|eightsvx_fib|s302m|speex' | paste -sd,
}
DECODERS=$(video_decoders),libdav1d
[ "$(tr ',' '\n' <<<"$DECODERS" | wc -l)" -gt 200 ] || fail "the video decoders were not found in $srcdir"
# Several decoders (PNG, TechSmith, ZMBV, Flash Screen Video, ...) and compressed Matroska headers
# need zlib: Debian's mingw build, linked statically into the DLLs so that no zlib DLL ships.
ZLIB=$DEPS/zlib
mkdir -p "$ZLIB/lib"
mkdir -p "$ZLIB/share"
cp /usr/x86_64-w64-mingw32/lib/libz.a "$ZLIB/lib/" ||
  fail "the mingw zlib is missing (package libz-mingw-w64-dev)"
# Its licence and version go into the release archive.
cp /usr/share/doc/libz-mingw-w64-dev/copyright "$ZLIB/share/copyright"
dpkg-query -W -f='${Package} ${Version}\n' libz-mingw-w64-dev >"$ZLIB/share/source.txt"
CONFIGURE_ARGS=(
  --prefix="$PREFIX"
  --target-os=mingw32 --arch=x86_64 --cross-prefix=x86_64-w64-mingw32- --enable-cross-compile
  --enable-shared --disable-static
  --disable-everything --disable-autodetect --disable-programs --disable-doc --disable-network
  --disable-avdevice --disable-avfilter --disable-swresample --disable-postproc
  # The threads come from Windows itself, so the DLLs need no libwinpthread-1.dll.
  --enable-w32threads --disable-pthreads
  # Sections at page boundaries in the file: Wine maps them, where it would otherwise read each
  # DLL whole into memory at every start of the program (avcodec: tens of milliseconds).
  # zlib's folder first: only its static library is there.
  --extra-ldflags="-static-libgcc -Wl,--file-alignment,0x1000 -L$ZLIB/lib"
  --enable-protocol=file --enable-swscale --enable-zlib
  # dav1d is a static library: its own dependencies come from its package-config file's private
  # part.
  --enable-libdav1d --pkg-config=pkg-config --pkg-config-flags=--static
  --enable-demuxers --enable-parsers --enable-decoder=$DECODERS
)

build=$DEPS/src/ffmpeg-build
rm -rf "$build"
mkdir -p "$build"
cd "$build"
# Only dav1d's package-config file, never the build machine's own libraries.
PKG_CONFIG_LIBDIR=$DAV1D/lib/pkgconfig PKG_CONFIG_PATH= \
  "$srcdir/configure" "${CONFIGURE_ARGS[@]}" >"$DEPS/src/ffmpeg-configure.log" 2>&1 \
  || fail "ffmpeg configure failed: see $DEPS/src/ffmpeg-configure.log (and $build/ffbuild/config.log)"
grep -q '^License: LGPL version 2.1 or later$' "$DEPS/src/ffmpeg-configure.log" \
  || fail "ffmpeg would not be LGPL 2.1 or later: see $DEPS/src/ffmpeg-configure.log"
make -j"$(nproc)" >"$DEPS/src/ffmpeg-build.log" 2>&1 \
  || fail "ffmpeg build failed: see $DEPS/src/ffmpeg-build.log"
make install >>"$DEPS/src/ffmpeg-build.log" 2>&1 \
  || fail "ffmpeg install failed: see $DEPS/src/ffmpeg-build.log"

# The DLLs must load on a bare Windows: they may import only Windows' own DLLs and each other.
for dll in "$PREFIX"/bin/*.dll; do
  imports=$(x86_64-w64-mingw32-objdump -p "$dll" | grep 'DLL Name' || true)
  if grep -Eiq 'libwinpthread|libgcc_s|libstdc\+\+|zlib' <<<"$imports"; then
    fail "$(basename "$dll") imports a mingw runtime DLL: $imports"
  fi
done

# What a release must ship beside the DLLs to meet the LGPL.
{
  echo "FFmpeg $(cat "$srcdir/VERSION" 2>/dev/null || basename "$srcdir")" \
    "from the Debian source package ($(basename "$(ls "$DEPS"/src/ffmpeg_*.dsc | head -1)"))"
  echo "License: LGPL version 2.1 or later (the text is in COPYING.LGPLv2.1 beside this file)"
  echo "avcodec has dav1d $(pkg-config --modversion "$DAV1D/lib/pkgconfig/dav1d.pc") built in," \
    "from the Debian source package ($(cat "$DAV1D/share/source.txt")), BSD 2-clause licence"
  echo "Configured with:"
  echo "configure ${CONFIGURE_ARGS[*]}"
} >"$PREFIX/configuration.txt"
cp "$srcdir/COPYING.LGPLv2.1" "$PREFIX/"
