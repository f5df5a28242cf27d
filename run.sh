#!/usr/bin/env bash
# Builds the game and starts it on the current display: the Linux build, or with --wine the
# Windows build under Wine. With no display it starts it on a private Xvfb instead, waits for
# the start prompt, saves a screenshot and says where.
#   ./run.sh [--wine]
set -euo pipefail
cd "$(dirname "$0")"
wine=0
[ "${1:-}" = "--wine" ] && wine=1

if [ "$wine" = 1 ]; then
  ./tools/install-packages.sh run win32
  ./tools/wine-prefix.sh "$PWD/build/wine-prefix"
  cmake --preset win32 >/dev/null
  cmake --build --preset win32 -j "$(nproc)" --target taskmole
  export WINEPREFIX="$PWD/build/wine-prefix" WINEDEBUG=-all
  game=(wine "$PWD/build/win32/taskmole.exe")
  shot="$PWD/build/win32/start-prompt.png"
else
  ./tools/install-packages.sh build run
  cmake --preset linux >/dev/null
  cmake --build --preset linux -j "$(nproc)" --target taskmole
  game=("$PWD/build/linux/taskmole")
  shot="$PWD/build/linux/start-prompt.png"
fi

if [ -n "${DISPLAY:-}" ]; then
  exec "${game[@]}"
fi

work="$(mktemp -d /tmp/taskmole-run-XXXXXX)"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" 2>/dev/null &
xvfb=$!
cleanup() {
  kill "${gamepid:-}" 2>/dev/null || true
  [ "$wine" = 1 ] && wineserver -k 2>/dev/null
  kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")"
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$work}"
xsetroot -solid "#3a6ea5"
"${game[@]}" &
gamepid=$!
for _ in $(seq 200); do
  xwininfo -name frmTalk >/dev/null 2>&1 && break
  sleep 0.1
done
sleep 1
import -window root "$shot"
echo "No display: the game ran on a private Xvfb ($DISPLAY); its start prompt is in $shot"
