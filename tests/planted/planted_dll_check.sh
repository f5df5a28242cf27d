#!/usr/bin/env bash
# A winmm.dll planted beside the Windows program, as in a Downloads folder, is not loaded: the
# program takes winmm from the system folder only. The same DLL beside a program that imports
# winmm is loaded, which shows that the check can fail. Wine prefers its own winmm, so it is
# told to prefer the one it finds, as Windows does.
#   planted_dll_check.sh TASKMOLE_EXE PLANTED_DLL IMPORTER_EXE WINE
set -euo pipefail
exe="$1"
planted="$2"
importer="$3"
wine="$4"
work="$(mktemp -d /tmp/taskmole-planted-XXXXXX)"
trap 'rm -rf "$work"' EXIT
cp "$exe" "$work/taskmole.exe"
cp "$importer" "$work/importer.exe"
cp "$planted" "$work/winmm.dll"
export WINEDLLOVERRIDES="winmm=n,b;${WINEDLLOVERRIDES:-}"
marker="$work/loaded"
export PLANTED_MARKER="Z:${marker//\//\\}"

fail=0
(cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY "$wine" importer.exe) || true
if [ -e "$marker" ]; then
  rm "$marker"
else
  echo "FAIL: the planted winmm.dll was not loaded even by a program that imports winmm"
  fail=1
fi
version="$(cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY "$wine" taskmole.exe --version | head -n1 | tr -d '\r')"
[ "$version" = "taskmole 1.0.0" ] || { echo "FAIL: taskmole.exe --version said \"$version\""; fail=1; }
[ ! -e "$marker" ] || { echo "FAIL: taskmole.exe loaded the winmm.dll beside it"; fail=1; }
[ "$fail" -eq 0 ] && echo "ok: the winmm.dll beside taskmole.exe was left alone"
exit "$fail"
