#!/usr/bin/env bash
# Sets up, builds and runs every test under Wine on an Xvfb display.
# Extra arguments go to ctest (for example -R imaging).
set -euo pipefail
dir=$(dirname "$0")
bash "$dir/setup.sh"
bash "$dir/build.sh"
source "$dir/env.sh"
# A display of our own, always 1024x768 at 24 bits: the tests compare pixels and fit windows to
# the screen, so a person's display of another size or depth would change what they see.
private_display
# A server already running (exit code 2) is as good as a new one; only one we started is stopped.
started_server=1
"$WINESERVER" -p || { [ $? = 2 ] && started_server=0; } || fail "wineserver does not start"
# Start Wine's background services now, outside ctest: they would otherwise inherit the
# output pipe of the first test and keep ctest waiting for it to close.
"$WINE" cmd /c exit >"$BUILD/wine-warmup.log" 2>&1 </dev/null || fail "Wine does not start: see $BUILD/wine-warmup.log"
# A tiny file system lets the tests see a real "disk full" write failure.
full=$BUILD/fulldisk
mkdir -p "$full"
mounted_full=0
if mountpoint -q "$full" || { mount -t tmpfs -o size=64k pindarel-full "$full" 2>/dev/null && mounted_full=1; }; then
  export PINDAREL_FULL_DISK="Z:${full//\//\\}"
else
  echo "test.sh: could not mount a small tmpfs; the full-disk cases will be skipped" >&2
fi
bash "$dir/make-test-movies.sh" && export PINDAREL_TEST_MOVIES="Z:${BUILD//\//\\}\\testmovies"
# A folder holding a link back up to itself, as a junction can: a folder run through subfolders
# must go round it once. Wine shows the link as a folder.
loop=$BUILD/link-loop
rm -rf "$loop" && mkdir -p "$loop/sub" && ln -s .. "$loop/sub/up"
export PINDAREL_LINK_LOOP="Z:${loop//\//\\}"
# The release archive, unpacked as a user would into a folder with a Japanese name.
zipfile=$(bash "$dir/package.sh") || fail "the release archive could not be made"
unpacked=$BUILD/package-test/ソフト表
rm -rf "$BUILD/package-test" && mkdir -p "$unpacked"
unzip -q "$zipfile" -d "$unpacked" || fail "$zipfile does not unpack"
export PINDAREL_PACKAGE_DIR="Z:${unpacked//\//\\}"
trap '[ $mounted_full = 1 ] && umount "$full"; [ $started_server = 1 ] && "$WINESERVER" -k 2>/dev/null; [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null || true' EXIT
cd "$BUILD/out"
# A hung test executable fails after ten minutes; a whole one takes about a minute.
ctest --output-on-failure --timeout 600 "$@"
