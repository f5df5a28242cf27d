#!/usr/bin/env bash
# Unpacks the Windows zip into a fresh folder, as a player does, checks what it holds, and plays
# a scored round of the taskmole.exe found there under Wine, three times:
#   - in the tests' prefix: the score lands beside the program;
#   - from a folder the player may not write (Program Files, to a player who asks for no
#     elevation): the score lands in the player's %APPDATA%\taskmole of the prefix;
#   - in a new default prefix (the window manager framing Wine's windows) given only the step
#     README.txt gives, the zip's wine-fonts.reg; the screenshots of its prompt, result box,
#     menu and version dialog show the texts drawn.
#   zip_check.sh ZIP PROGRAM E2E_BINARY SHOTS_DIR
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=common.sh
. "$here/common.sh"
zip="$(realpath -m "$1")"
e2e="$3"
shots="$4"
package_ready "$zip" "$2" "cmake --preset win32 && cmake --build --preset win32 --target package"

work="$(mktemp -d /tmp/taskmole-zip-XXXXXX)"
trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT
unpack() {
  mkdir -p "$1"
  (cd "$1" && cmake -E tar xf "$zip")
}
game="$work/taskmole"
unpack "$game"

got="$(cd "$game" && find . -mindepth 1 | sort | tr '\n' ' ')"
[ "$got" = "./README.txt ./taskmole.exe ./wine-fonts.reg " ] || fail "the zip holds: $got"
# Reproducible: each file has the one time of the sources (in UTC), not the build's.
times="$(TZ=UTC python3 -m zipfile -l "$zip" | awk 'NR > 1 { print $2, $3 }' | sort -u)"
when="$(date -u -d "@$(source_date_epoch)" '+%Y-%m-%d %H:%M:%S')"
[ "$times" = "$when" ] || fail "the zip's times: $times, not $when"
# Notepad on any Windows reads it: UTF-8 with its byte-order mark, CR LF at every line's end.
[ "$(head -c3 "$game/README.txt" | od -An -tx1 | tr -d ' ')" = efbbbf ] ||
  fail "README.txt has no UTF-8 byte-order mark"
[ "$(grep -c $'\r$' "$game/README.txt")" = "$(wc -l <"$game/README.txt")" ] ||
  fail "README.txt has lines that do not end in CR LF"
# The steps under Wine: an unpacking without unzip, the font step in a prefix of the game's own.
for step in "python3 -m zipfile -e ../$(basename "$zip") ." \
  "WINEPREFIX=~/.wine-taskmole wine regedit wine-fonts.reg" \
  "WINEPREFIX=~/.wine-taskmole wine taskmole.exe"; do
  grep -qF "  $step"$'\r' "$game/README.txt" || fail "README.txt does not give the step: $step"
done

# The round, on a private server (with Openbox and its panel given --panel), in the prefix that
# WINEPREFIX names, which on_xvfb.sh copies; the score must land at SCORES, a path inside the
# copy when it begins with "prefix:".
play() {  # play SHOTS SCORES [--panel]
  local at="$1" scores="$2"
  shift 2
  # shellcheck disable=SC2016  # the inner bash expands it
  "$here/../e2e/on_xvfb.sh" "$@" --shots "$shots/$at" -- bash -c '
    scores="$1"
    shift
    case "$scores" in prefix:*) scores="$WINEPREFIX/${scores#prefix:}" ;; esac
    exec env TASKMOLE_SCORES="$scores" "$@"' - "$scores" \
    env TASKMOLE_INSTALLED="$game/taskmole.exe" TASKMOLE_LAUNCHER=wine "$e2e" \
    --gtest_filter='Installed.*'
}

play beside "$game/taskmole.ini"
rm "$game/taskmole.ini"

# Root writes a folder whatever its mode says; a read-only view of it, seen by this run alone,
# does not let it.
export here shots e2e game
export -f play fail
appdata="prefix:drive_c/users/$(id -un)/AppData/Roaming/taskmole/taskmole.ini"
if [ "$(id -u)" = 0 ]; then
  # shellcheck disable=SC2016  # the inner bash expands it
  unshare --mount --propagation private bash -c '
    mount --bind "$game" "$game" && mount -o remount,bind,ro "$game" ||
      fail "no read-only view of the folder could be made (unshare, mount)"
    ! touch "$game/write-test" 2>/dev/null || fail "the read-only view can be written"
    play read-only "$1"' - "$appdata"
else
  chmod a-w "$game"
  play read-only "$appdata"
  chmod u+w "$game"
fi
[ ! -e "$game/taskmole.ini" ] || fail "a table was written into the read-only folder"

# The player's prefix: Wine's default kind, none of the tests' settings.
fresh="$work/fresh"
# Unpacked as README.txt says where unzip is missing.
mkdir -p "$fresh/game"
(cd "$fresh/game" && python3 -m zipfile -e "$zip" .) || fail "python3 -m zipfile could not unpack the zip"
# Without Mono and Gecko, whose installers would ask on screen and reach for the network; the
# game needs neither.
export WINEPREFIX="$fresh/prefix" WINEDLLOVERRIDES="mscoree,mshtml="
env -u DISPLAY -u WAYLAND_DISPLAY wineboot -i >"$fresh/wineboot.log" 2>&1 || {
  cat "$fresh/wineboot.log"
  fail "wineboot could not make a prefix"
}
(cd "$fresh/game" && env -u DISPLAY -u WAYLAND_DISPLAY wine regedit wine-fonts.reg) ||
  fail "wine regedit wine-fonts.reg failed"
wineserver -w
grep -q '"Tahoma"="IPAPGothic"' "$WINEPREFIX/user.reg" || fail "the step changed no font"
game="$fresh/game"
play fresh-prefix "$game/taskmole.ini" --panel
# And its menu and version dialog, for the screenshots.
"$here/../e2e/on_xvfb.sh" --panel --shots "$shots/fresh-prefix" -- env \
  TASKMOLE_EXE="$game/taskmole.exe" TASKMOLE_LAUNCHER=wine "$e2e" --gtest_filter='Menu.*'
echo "a round under Wine saved its score beside taskmole.exe, in %APPDATA% from a read-only" \
  "folder, and beside it in a new default prefix given wine-fonts.reg"
