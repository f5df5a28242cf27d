#!/usr/bin/env bash
# Makes a 32-bit Wine prefix at the folder given (once; later calls find it ready), without the
# Mono and Gecko installers, which would ask on screen and reach for the network.
#   tools/wine-prefix.sh FOLDER
# Its windows are unmanaged, as Wine's setting "Allow the window manager to control the
# windows" unticked makes them: Wine then places, stacks and focuses every window itself, as
# Windows does. Managed, Wine hands each activated window to the window manager, which may move
# it and, where there is none, never gives it the keyboard.
set -euo pipefail
prefix="$1"
export WINEPREFIX="$prefix" WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ -f "$prefix/system.reg" ] && [ -f "$prefix/.taskmole-ready" ]; then
  exit 0
fi
mkdir -p "$prefix"
# wineboot needs no screen; keep it off any display that happens to be set.
env -u DISPLAY -u WAYLAND_DISPLAY wineboot -i >"$prefix/wineboot.log" 2>&1 || {
  cat "$prefix/wineboot.log" >&2
  exit 1
}
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >>"$prefix/wineboot.log" 2>&1
wineserver -w
touch "$prefix/.taskmole-ready"
echo "Wine prefix ready: $prefix"
