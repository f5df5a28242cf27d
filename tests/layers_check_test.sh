#!/usr/bin/env bash
# The layer check itself, on a copy of the program's sources with one include added: a front
# end is known by its folder, so one it has never heard of counts as one too.
#   layers_check_test.sh [ROOT]   (the repository by default)
set -euo pipefail
root="$(cd "${1:-$(dirname "$0")/..}" && pwd)"
work="$(mktemp -d /tmp/taskmole-layers-XXXXXX)"
trap 'rm -rf "$work"' EXIT

# A case: the file that gets the include, the header it includes, and what the check must say
# ("" when it must pass).
cases=(
  "desktop/outline.cpp|desktop/wayland/wayland_desktop.h|reaches into the wayland front end"
  "desktop/outline.cpp|desktop/x11/qt_desktop.h|reaches into the x11 front end"
  "desktop/wayland/wayland_desktop.cpp|desktop/win32/win32_desktop.h|wayland reaches into the win32 front end"
  "desktop/wayland/wayland_desktop.cpp|desktop/outline.h|"
  "desktop/outline.cpp|runtime/runtime.h|runtime is above desktop"
)

fail=0
for c in "${cases[@]}"; do
  IFS='|' read -r file header want <<<"$c"
  copy="$work/copy"
  rm -rf "$copy"
  mkdir -p "$copy"
  (cd "$root" && git ls-files -z -- texts desktop runtime score forms shape game app |
    xargs -0 cp --parents -t "$copy")
  # A new front end, as the README's recipe makes one: a folder with its CMakeLists.txt.
  mkdir -p "$copy/desktop/wayland"
  printf 'add_library(taskmole_wayland STATIC wayland_desktop.cpp)\n' >"$copy/desktop/wayland/CMakeLists.txt"
  printf '#pragma once\n' >"$copy/desktop/wayland/wayland_desktop.h"
  printf '#include "desktop/wayland/wayland_desktop.h"\n' >"$copy/desktop/wayland/wayland_desktop.cpp"
  printf '#include "%s"\n' "$header" >>"$copy/$file"
  git -C "$copy" init -q
  if said="$("$root/tools/check-layers.sh" "$copy")"; then
    [ -z "$want" ] || { echo "FAIL: $file including $header passed"; fail=1; }
  elif [ -z "$want" ]; then
    echo "FAIL: $file including $header failed: $said"
    fail=1
  elif ! grep -qF "$want" <<<"$said"; then
    echo "FAIL: $file including $header: the check said \"$said\", not \"$want\""
    fail=1
  fi
done
[ "$fail" -eq 0 ] && echo "ok: ${#cases[@]} cases"
exit "$fail"
