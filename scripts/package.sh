#!/usr/bin/env bash
# Builds the release archive build/dist/Pindarel-<version>-win64.zip from a finished build
# (scripts/build.sh): Pindarel.exe, the DLLs it needs, ReadMe.txt (code page 932, CRLF),
# ReadMe-en.txt (ASCII, CRLF) and, in licenses/, the licence texts of the libraries inside it and
# where their sources come from.
# Checks that every DLL the program and its DLLs import is either in the archive or a part of
# Windows. Prints the archive's path.
set -euo pipefail
dir=$(dirname "$0")
source "$dir/env.sh"
OUT=$BUILD/out
for f in "$OUT/Pindarel.exe" "$OUT/ReadMe.txt" "$OUT/ReadMe-en.txt" "$DEPS/ffmpeg/configuration.txt" \
  "$DEPS/ffmpeg/COPYING.LGPLv2.1" "$DEPS/jpeg/share/LICENSE.md" "$DEPS/jpeg/share/README.ijg" \
  "$DEPS/dav1d/share/COPYING" "$DEPS/dav1d/share/source.txt" "$DEPS/zlib/share/copyright" \
  "$DEPS/zlib/share/source.txt"; do
  [ -f "$f" ] || fail "$f is missing: run scripts/build.sh first"
done
command -v zip >/dev/null || fail "zip is missing (scripts/install-packages.sh)"

# The version the program's own resource gives.
version=$(sed -n 's/.*VALUE "ProductVersion", "\([0-9.]*\)".*/\1/p' "$ROOT/resources/Pindarel.rc" | head -1)
[ -n "$version" ] || fail "no ProductVersion in resources/Pindarel.rc"
name=Pindarel-$version-win64
stage=$BUILD/dist/$name
zipfile=$BUILD/dist/$name.zip
rm -rf "$stage" "$zipfile"
mkdir -p "$stage/licenses"

cp "$OUT/Pindarel.exe" "$OUT/ReadMe.txt" "$OUT/ReadMe-en.txt" "$stage/"
cp "$DEPS"/ffmpeg/bin/*.dll "$stage/"

# Text files for Windows' Notepad: CRLF, and a .txt name.
crlf() { sed 's/\r$//; s/$/\r/' "$1" >"$2"; }
crlf "$DEPS/ffmpeg/COPYING.LGPLv2.1" "$stage/licenses/FFmpeg-COPYING.LGPLv2.1.txt"
crlf "$DEPS/ffmpeg/configuration.txt" "$stage/licenses/FFmpeg-configuration.txt"
crlf "$DEPS/jpeg/share/LICENSE.md" "$stage/licenses/libjpeg-turbo-LICENSE.md.txt"
crlf "$DEPS/jpeg/share/README.ijg" "$stage/licenses/libjpeg-turbo-README.ijg.txt"
crlf "$DEPS/dav1d/share/COPYING" "$stage/licenses/dav1d-COPYING.txt"
crlf "$DEPS/zlib/share/copyright" "$stage/licenses/zlib-copyright.txt"
ffmpeg_dsc=$(cd "$DEPS/src" && ls ffmpeg_*.dsc | head -1)
jpeg_dsc=$(cat "$DEPS/jpeg/share/source.txt")
dav1d_dsc=$(cat "$DEPS/dav1d/share/source.txt")
zlib_package=$(cat "$DEPS/zlib/share/source.txt")
{
  echo "Where the sources of the bundled libraries come from"
  echo
  echo "FFmpeg (avformat, avcodec, avutil, swscale DLLs), LGPL 2.1 or later:"
  echo "  Debian 12 source package $ffmpeg_dsc"
  echo "  https://sources.debian.org/src/ffmpeg/ and https://snapshot.debian.org/package/ffmpeg/"
  echo "  Configured as FFmpeg-configuration.txt says; the DLLs may be replaced by ones built the same way."
  echo
  echo "dav1d (the AV1 decoder, built into the avcodec DLL), BSD 2-clause licence:"
  echo "  Debian 12 source package $dav1d_dsc"
  echo "  https://sources.debian.org/src/dav1d/"
  echo
  echo "zlib (built into the avcodec and avformat DLLs), zlib licence:"
  echo "  Debian 12 package $zlib_package (source package zlib)"
  echo "  https://sources.debian.org/src/zlib/"
  echo
  echo "libjpeg-turbo (built into Pindarel.exe), IJG, BSD 3-clause and zlib licences:"
  echo "  Debian 12 source package $jpeg_dsc"
  echo "  https://sources.debian.org/src/libjpeg-turbo/"
  echo "  This software is based in part on the work of the Independent JPEG Group."
} | sed 's/$/\r/' >"$stage/licenses/Sources.txt"

# Every imported DLL is in the archive or is Windows' own.
windows_dlls="kernel32.dll user32.dll gdi32.dll comctl32.dll comdlg32.dll shell32.dll ole32.dll
  oleaut32.dll msvcrt.dll advapi32.dll bcrypt.dll ws2_32.dll secur32.dll shlwapi.dll"
is_windows_dll() {
  local known
  for known in $windows_dlls; do [ "$known" = "$1" ] && return 0; done
  return 1
}
for module in "$stage"/*.exe "$stage"/*.dll; do
  while read -r imported; do
    is_windows_dll "$(echo "$imported" | tr 'A-Z' 'a-z')" && continue
    [ -f "$stage/$imported" ] ||
      fail "$(basename "$module") needs $imported, which is neither bundled nor part of Windows"
  done < <(x86_64-w64-mingw32-objdump -p "$module" | sed -n 's/^\s*DLL Name: //p')
done

# Stored with their bytes as they are; names are ASCII.
(cd "$stage" && zip -q -X -r "$zipfile" .)
echo "$zipfile"
