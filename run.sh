#!/usr/bin/env bash
# Builds the game and starts it on the current display: the Linux build, or with --wine the
# Windows build under Wine, in the prefix WINEPREFIX names, else in a player's prefix of its own
# (build/wine-player: Wine's defaults, and the fonts the game's texts need). With no display it
# starts it on a private Xvfb instead (the one the end-to-end tests run on), waits for the start
# prompt, saves a screenshot and says where.
#   ./run.sh [--wine]
set -euo pipefail
cd "$(dirname "$0")"
wine=0
[ "${1:-}" = "--wine" ] && wine=1

if [ "$wine" = 1 ]; then
  game=(wine "$PWD/build/win32/taskmole.exe")
  shot="$PWD/build/win32/start-prompt.png"
else
  game=("$PWD/build/linux/taskmole")
  shot="$PWD/build/linux/start-prompt.png"
fi

# Run again by tests/e2e/on_xvfb.sh below, on its server: the game, its screenshot, the end.
if [ -n "${TASKMOLE_RUN_SHOT:-}" ]; then
  "${game[@]}" &
  gamepid=$!
  trap 'kill "$gamepid" 2>/dev/null || true' EXIT
  for _ in $(seq 200); do
    xwininfo -name frmTalk >/dev/null 2>&1 && break
    sleep 0.1
  done
  sleep 1
  import -window root "$TASKMOLE_RUN_SHOT"
  echo "No display: the game ran on a private Xvfb ($DISPLAY); its start prompt is in $TASKMOLE_RUN_SHOT"
  exit 0
fi

if [ "$wine" = 1 ]; then
  ./tools/install-packages.sh run win32
  if [ -z "${WINEPREFIX:-}" ]; then
    ./tools/wine-prefix.sh --managed "$PWD/build/wine-player"
    export WINEPREFIX="$PWD/build/wine-player"
  fi
  cmake --preset win32 >/dev/null
  cmake --build --preset win32 -j "$(nproc)" --target taskmole
  export WINEDEBUG=-all
else
  ./tools/install-packages.sh build run
  cmake --preset linux >/dev/null
  cmake --build --preset linux -j "$(nproc)" --target taskmole
fi

if [ -n "${DISPLAY:-}" ]; then
  exec "${game[@]}"
fi
TASKMOLE_RUN_SHOT="$shot" exec tests/e2e/on_xvfb.sh -- "$PWD/run.sh" "$@"
