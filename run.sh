#!/usr/bin/env bash
# Builds the Linux build and starts the game on the current display. With no display it starts
# it on a private Xvfb instead, waits for the start prompt, saves a screenshot and says where.
set -euo pipefail
cd "$(dirname "$0")"
./tools/install-packages.sh build run
cmake --preset linux >/dev/null
cmake --build --preset linux -j "$(nproc)" --target taskmole
game="$PWD/build/linux/taskmole"

if [ -n "${DISPLAY:-}" ]; then
  exec "$game"
fi

work="$(mktemp -d /tmp/taskmole-run-XXXXXX)"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" 2>/dev/null &
xvfb=$!
trap 'kill "${gamepid:-}" "$xvfb" 2>/dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")"
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$work}"
xsetroot -solid "#3a6ea5"
"$game" &
gamepid=$!
for _ in $(seq 100); do
  xwininfo -name frmTalk >/dev/null 2>&1 && break
  sleep 0.1
done
sleep 0.5
shot="$PWD/build/linux/start-prompt.png"
import -window root "$shot"
echo "No display: the game ran on a private Xvfb ($DISPLAY); its start prompt is in $shot"
