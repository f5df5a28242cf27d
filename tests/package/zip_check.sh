#!/usr/bin/env bash
# Unpacks the Windows zip into a fresh folder, as a player does, checks what it holds, and plays
# a scored round of the taskmole.exe found there under Wine: the score must land beside it.
#   zip_check.sh ZIP PROGRAM E2E_BINARY SHOTS_DIR
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/common.sh"
zip="$(realpath -m "$1")"
e2e="$3"
shots="$4"
package_ready "$zip" "$2" "cmake --preset win32 && cmake --build --preset win32 --target package"

work="$(mktemp -d /tmp/taskmole-zip-XXXXXX)"
trap 'rm -rf "$work"' EXIT
game="$work/taskmole"
mkdir "$game"
(cd "$game" && cmake -E tar xf "$zip")

got="$(cd "$game" && find . -mindepth 1 | sort | tr '\n' ' ')"
[ "$got" = "./README.txt ./taskmole.exe " ] || fail "the zip holds: $got"
# Notepad on any Windows reads it: UTF-8 with its byte-order mark, CR LF at every line's end.
[ "$(head -c3 "$game/README.txt" | od -An -tx1 | tr -d ' ')" = efbbbf ] ||
  fail "README.txt has no UTF-8 byte-order mark"
[ "$(grep -c $'\r$' "$game/README.txt")" = "$(wc -l <"$game/README.txt")" ] ||
  fail "README.txt has lines that do not end in CR LF"

"$here/../e2e/on_xvfb.sh" --shots "$shots" -- env TASKMOLE_INSTALLED="$game/taskmole.exe" \
  TASKMOLE_LAUNCHER=wine TASKMOLE_SCORES="$game/taskmole.ini" "$e2e" --gtest_filter='Installed.*'
echo "unpacked taskmole.exe and README.txt; a round under Wine saved its score beside the program"
