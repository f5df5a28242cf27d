#!/usr/bin/env bash
# Makes a 32-bit Wine prefix at the folder given, without the Mono and Gecko installers, which
# would ask on screen and reach for the network, and with the settings of the .reg files beside
# this script:
#   - wine-prefix.reg, for every prefix the game runs in: Wine's own menus, captions and boxes
#     are drawn in a face that has Japanese letters (IPA P Gothic, from fonts-ipafont); Wine's
#     default face has none, and the menu's and the result box's texts would show as boxes;
#   - wine-prefix-unmanaged.reg, the tests' prefix: its windows are unmanaged, as Wine's setting
#     "Allow the window manager to control the windows" unticked makes them: Wine then places,
#     stacks and focuses every window itself, as Windows does, on any desktop or none;
#   - wine-prefix-managed.reg with --managed, a player's prefix: that setting ticked, Wine's
#     default, so the window manager frames and focuses the windows Wine hands it.
# Later calls find it ready, and apply the settings again only when they have changed.
#   tools/wine-prefix.sh [--managed] FOLDER
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
windows=unmanaged
if [ "${1:-}" = "--managed" ]; then
  windows=managed
  shift
fi
prefix="$1"
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
regs=("$here/wine-prefix.reg" "$here/wine-prefix-$windows.reg")
settings="$(cat "${regs[@]}" "$0" | cksum)"
if [ -f "$prefix/system.reg" ] && [ "$(cat "$prefix/.taskmole-ready" 2>/dev/null)" = "$settings" ]; then
  exit 0
fi
mkdir -p "$prefix"
# Neither step needs a screen; keep them off any display that happens to be set.
if [ ! -f "$prefix/system.reg" ]; then
  # A new prefix is 32-bit, as the game is; one that is there already keeps its kind.
  env -u DISPLAY -u WAYLAND_DISPLAY WINEARCH=win32 wineboot -i >"$prefix/wineboot.log" 2>&1 || {
    cat "$prefix/wineboot.log" >&2
    exit 1
  }
fi
# Wine draws the caption buttons' glyphs with Marlett, which Debian's Wine ships but does not
# find by itself.
if [ -f /usr/share/wine/fonts/marlett.ttf ]; then
  cp /usr/share/wine/fonts/marlett.ttf "$prefix/drive_c/windows/Fonts/"
fi
for reg in "${regs[@]}"; do
  env -u DISPLAY -u WAYLAND_DISPLAY wine regedit /S "$(winepath -w "$reg")" \
    >>"$prefix/wineboot.log" 2>&1
done
wineserver -w
echo "$settings" >"$prefix/.taskmole-ready"
echo "Wine prefix ready: $prefix"
