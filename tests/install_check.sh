#!/usr/bin/env bash
# Installs a build into a scratch prefix and checks that a Linux desktop finds what it needs:
# the command and the X11 front end's program in games/, its menu entry, its icon at each size the icon theme is asked for, and
# its AppStream metadata.
#   install_check.sh BUILD_DIR
set -euo pipefail
prefix="$(mktemp -d /tmp/taskmole-install-XXXXXX)"
trap 'rm -rf "$prefix"' EXIT
cmake --install "$1" --prefix "$prefix" >/dev/null

fail() { echo "install: $*" >&2; exit 1; }
for program in taskmole taskmole-x11; do
  [ -x "$prefix/games/$program" ] || fail "no $program in games/"
done
[ ! -e "$prefix/bin" ] || fail "bin/ has: $(ls "$prefix/bin")"
entry="$prefix/share/applications/taskmole.desktop"
[ -f "$entry" ] || fail "no menu entry"
grep -qx "Exec=taskmole" "$entry" || fail "the entry does not start taskmole"
grep -qx "Icon=taskmole" "$entry" || fail "the entry names no icon"
# No warning either, which desktop-file-validate prints and still passes.
if command -v desktop-file-validate >/dev/null; then
  out="$(desktop-file-validate "$entry" 2>&1)" || fail "the menu entry: $out"
  [ -z "$out" ] || fail "the menu entry: $out"
fi
for size in 16 22 24 32 48 64 128 256; do
  icon="$prefix/share/icons/hicolor/${size}x$size/apps/taskmole.png"
  [ -f "$icon" ] || fail "no $size x $size icon in the hicolor theme"
  [ "$(od -An -N8 -tx1 "$icon" | tr -d ' \n')" = "89504e470d0a1a0a" ] || fail "the $size icon is no PNG"
  [ "$(od -An -j16 -N8 -tx1 "$icon" | tr -d ' \n')" = "$(printf '%08x%08x' "$size" "$size")" ] ||
    fail "the $size icon is not $size x $size"
done
metainfo="$prefix/share/metainfo/invalid.taskmole.taskmole.metainfo.xml"
[ -f "$metainfo" ] || fail "no AppStream metadata"
grep -q '<launchable type="desktop-id">taskmole.desktop</launchable>' "$metainfo" ||
  fail "the AppStream metadata does not launch the menu entry"
if command -v appstreamcli >/dev/null; then
  out="$(appstreamcli validate --no-net "$metainfo" 2>&1)" || fail "the AppStream metadata: $out"
fi
echo "installed: program in games/, menu entry, icons at 8 sizes, AppStream metadata"
