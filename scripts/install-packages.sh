#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need. Safe to run again.
set -euo pipefail
fail() { echo "install-packages: $*" >&2; exit 1; }
[ "$(id -u)" = 0 ] || fail "run as root (apt-get needs it)"

PKGS=(
  mingw-w64 g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix cmake ninja-build nasm make
  wine64 xvfb xauth x11-utils
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad
  gstreamer1.0-plugins-ugly gstreamer1.0-libav
  fonts-ipafont-gothic locales googletest ffmpeg imagemagick dpkg-dev
  libjpeg-turbo-progs libasound2
  # dav1d's build, which FFmpeg's configure finds through pkg-config.
  meson pkg-config
  # zlib for the decoders that need it, linked statically into FFmpeg's DLLs.
  libz-mingw-w64-dev
  # The release archive: made and unpacked by scripts/package.sh and the tests.
  zip unzip
  # Wine's own Marlett: without it the caption buttons show the letters "0 1 r".
  fonts-wine
  # Fallbacks for what IPA Gothic lacks in a file name: Hangul, simplified Chinese, symbols.
  fonts-nanum fonts-wqy-microhei fonts-symbola
)

missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

# deb-src is needed for the libjpeg-turbo, dav1d and ffmpeg source packages.
src=/etc/apt/sources.list.d/debian.sources
need_update=0
if [ -f "$src" ] && grep -q '^Types: deb$' "$src"; then
  sed -i 's/^Types: deb$/Types: deb deb-src/' "$src"
  need_update=1
fi
if ! ls /var/lib/apt/lists/*Sources* >/dev/null 2>&1; then need_update=1; fi

if [ ${#missing[@]} -gt 0 ] || [ $need_update = 1 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update || fail "apt-get update failed"
fi
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get install -y --no-install-recommends "${missing[@]}" || fail "apt-get install failed: ${missing[*]}"
fi

# Japanese is the locale the program is run in; the tests run again in English and Chinese.
missing_locales=0
for loc in ja_JP en_US zh_CN; do
  locale -a 2>/dev/null | grep -qi "^$loc.utf8\$" && continue
  sed -i "s/^# *$loc.UTF-8 UTF-8/$loc.UTF-8 UTF-8/" /etc/locale.gen
  grep -q "^$loc.UTF-8 UTF-8" /etc/locale.gen || echo "$loc.UTF-8 UTF-8" >> /etc/locale.gen
  missing_locales=1
done
if [ $missing_locales = 1 ]; then
  locale-gen || fail "locale-gen failed"
fi
