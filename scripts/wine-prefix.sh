#!/usr/bin/env bash
# Creates the project's Wine prefix once, with Japanese UI fonts mapped to IPA Gothic.
set -euo pipefail
source "$(dirname "$0")/env.sh"
stamp=$WINEPREFIX/.pindarel-ready-3
# Debian's Wine does not load the fonts of its own data folder: without Marlett in the prefix the
# caption buttons show the letters "0 1 r" (the package fonts-wine brings the file).
add_marlett() {
  local fonts=$WINEPREFIX/drive_c/windows/Fonts
  [ -f "$fonts/marlett.ttf" ] && return
  [ -f /usr/share/wine/fonts/marlett.ttf ] || fail "/usr/share/wine/fonts/marlett.ttf is missing (package fonts-wine)"
  mkdir -p "$fonts" && cp /usr/share/wine/fonts/marlett.ttf "$fonts/"
}
# An English or Chinese Windows draws its dialogs in Tahoma ("MS Shell Dlg"), where a Japanese one
# draws them in a Japanese font; without Wine's own Tahoma another locale's prefix would fall back
# to IPA Gothic, whose backslash is a yen sign.
add_tahoma() {
  [ "$LANG" = ja_JP.UTF-8 ] && return
  local fonts=$WINEPREFIX/drive_c/windows/Fonts
  for font in tahoma.ttf tahomabd.ttf; do
    [ -f "$fonts/$font" ] && continue
    [ -f /usr/share/wine/fonts/$font ] || fail "/usr/share/wine/fonts/$font is missing (package fonts-wine)"
    mkdir -p "$fonts" && cp /usr/share/wine/fonts/$font "$fonts/"
  done
}
if [ -f "$stamp" ]; then
  add_marlett
  add_tahoma
  exit 0
fi
ensure_display
mkdir -p "$WINEPREFIX"
"$WINE" wineboot -i >"$BUILD/wineboot.log" 2>&1 || fail "wineboot failed: see $BUILD/wineboot.log"
reg=$BUILD/prefix-settings.reg
{
  printf 'REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]\r\n'
  for f in "ＭＳ Ｐゴシック" "ＭＳ ゴシック" "MS PGothic" "MS Gothic" "MS UI Gothic" "ＭＳ 明朝" "ＭＳ Ｐ明朝" "MS Mincho" "MS PMincho" "Meiryo" "メイリオ"; do
    printf '"%s"="IPAPGothic"\r\n' "$f"
  done
  # Xvfb has no window manager: unmanaged windows hide at once instead of waiting for one.
  printf '\r\n[HKEY_CURRENT_USER\\Software\\Wine\\X11 Driver]\r\n"Managed"="N"\r\n'
  # A crashing test ends at once instead of waiting in winedbg.
  printf '\r\n[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\AeDebug]\r\n"Debugger"=""\r\n'
} | iconv -f UTF-8 -t CP932 > "$reg"
"$WINE" regedit "$reg" >>"$BUILD/wineboot.log" 2>&1 || fail "regedit of the prefix settings failed"
"$WINESERVER" -w
add_marlett
add_tahoma
[ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null || true
touch "$stamp"
