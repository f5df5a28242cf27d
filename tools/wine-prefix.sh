#!/usr/bin/env bash
# Makes a 32-bit Wine prefix at the folder given, without the Mono and Gecko installers, which
# would ask on screen and reach for the network, and with the settings of wine-prefix.reg:
#   - its windows are unmanaged, as Wine's setting "Allow the window manager to control the
#     windows" unticked makes them: Wine then places, stacks and focuses every window itself,
#     as Windows does. Managed, Wine hands each activated window to the window manager, which
#     may move it and, where there is none, never gives it the keyboard;
#   - its own menus, captions and boxes are drawn in a face that has Japanese letters.
# Later calls find it ready, and apply the settings again only when they have changed.
#   tools/wine-prefix.sh FOLDER
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
prefix="$1"
export WINEPREFIX="$prefix" WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
settings="$(cat "$here/wine-prefix.reg" "$0" | cksum)"
if [ -f "$prefix/system.reg" ] && [ "$(cat "$prefix/.taskmole-ready" 2>/dev/null)" = "$settings" ]; then
  exit 0
fi
mkdir -p "$prefix"
# Neither step needs a screen; keep them off any display that happens to be set.
if [ ! -f "$prefix/system.reg" ]; then
  env -u DISPLAY -u WAYLAND_DISPLAY wineboot -i >"$prefix/wineboot.log" 2>&1 || {
    cat "$prefix/wineboot.log" >&2
    exit 1
  }
fi
# Wine draws the caption buttons' glyphs with Marlett, which Debian's Wine ships but does not
# find by itself.
if [ -f /usr/share/wine/fonts/marlett.ttf ]; then
  cp /usr/share/wine/fonts/marlett.ttf "$prefix/drive_c/windows/Fonts/"
fi
env -u DISPLAY -u WAYLAND_DISPLAY wine regedit /S "$(winepath -w "$here/wine-prefix.reg")" \
  >>"$prefix/wineboot.log" 2>&1
wineserver -w
echo "$settings" >"$prefix/.taskmole-ready"
echo "Wine prefix ready: $prefix"
