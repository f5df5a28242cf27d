#!/usr/bin/env bash
# Installs a build into a scratch prefix and checks that a Linux desktop finds what it needs:
# the program, its menu entry and its icon in the icon theme.
#   install_check.sh BUILD_DIR
set -euo pipefail
prefix="$(mktemp -d /tmp/taskmole-install-XXXXXX)"
trap 'rm -rf "$prefix"' EXIT
cmake --install "$1" --prefix "$prefix" >/dev/null

fail() { echo "install: $*" >&2; exit 1; }
[ -x "$prefix/bin/taskmole" ] || fail "no program in bin/"
entry="$prefix/share/applications/taskmole.desktop"
[ -f "$entry" ] || fail "no menu entry"
grep -qx "Exec=taskmole" "$entry" || fail "the entry does not start taskmole"
grep -qx "Icon=taskmole" "$entry" || fail "the entry names no icon"
if command -v desktop-file-validate >/dev/null; then desktop-file-validate "$entry"; fi
icon="$prefix/share/icons/hicolor/32x32/apps/taskmole.png"
[ -f "$icon" ] || fail "no icon in the hicolor theme"
[ "$(od -An -N8 -tx1 "$icon" | tr -d ' \n')" = "89504e470d0a1a0a" ] || fail "the icon is no PNG"
[ "$(od -An -j16 -N8 -tx1 "$icon" | tr -d ' \n')" = "0000002000000020" ] || fail "the icon is not 32 x 32"
echo "installed: program, menu entry, 32 x 32 icon"
