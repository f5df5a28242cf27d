#!/usr/bin/env bash
# Measures the builds from outside, each on a private server of its own, and prints a table for
# each: the Linux build and the Windows build under Wine, each on an Xvfb, and the native
# Wayland build on a headless sway without XWayland, each beside its floor (the least program
# doing the rising mole's work, run first on the same server), with the goals.
#   bench/run.sh [--linux-only | --wine-only | --wayland-only]
# It never fails for a missed goal: it measures and prints.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
which="both"
case "${1:-}" in
  --linux-only) which=linux ;;
  --wine-only) which=wine ;;
  --wayland-only) which=wayland ;;
  "") ;;
  *) echo "usage: bench/run.sh [--linux-only | --wine-only | --wayland-only]" >&2; exit 2 ;;
esac

./tools/install-packages.sh build test win32
jobs=$(nproc)
cmake --preset linux >/dev/null
cmake --build --preset linux -j "$jobs" --target taskmole taskmole_floor taskmole_bench
if [ "$which" = both ] || [ "$which" = wine ]; then
  ./tools/wine-prefix.sh "$root/build/wine-prefix"
  cmake --preset win32 >/dev/null
  cmake --build --preset win32 -j "$jobs" --target taskmole taskmole_floor
fi

bench="$root/build/linux/bench/taskmole_bench"
work="$(mktemp -d /tmp/taskmole-bench-XXXXXX)"
trap 'rm -rf "$work"' EXIT
touch "$work/linux-floor.txt" "$work/linux.txt" "$work/wine-floor.txt" "$work/wine.txt" \
  "$work/wayland-floor.txt" "$work/wayland.txt"

# On one server: the floor, then (its Wine server gone, under Wine) the game.
floor_then_game() {  # floor-exe game-exe floor-figures game-figures
  TASKMOLE_EXE="$1" "$bench" floor "$3" || echo "the floor's run did not finish" >&2
  if [ -n "${WINEPREFIX:-}" ]; then wineserver -k 2>/dev/null || true; wineserver -w || true; fi
  TASKMOLE_EXE="$2" "$bench" measure "$4" || echo "the game's run did not finish" >&2
  if [ -n "${WINEPREFIX:-}" ]; then wineserver -k 2>/dev/null || true; wineserver -w || true; fi
  TASKMOLE_EXE="$2" "$bench" flood "$4" || echo "the game's flooded run did not finish" >&2
}
# On a Wayland display: the floor, then the native build where there is one.
wayland_runs() {  # floor-exe floor-figures [game-exe] game-figures
  TASKMOLE_EXE="$1" "$bench" wayland "$2" || echo "the Wayland floor's run did not finish" >&2
  if [ -n "$3" ]; then
    TASKMOLE_EXE="$3" "$bench" wayland "$4" || echo "the native build's run did not finish" >&2
  fi
}
export bench
export -f floor_then_game wayland_runs

if [ "$which" = both ] || [ "$which" = linux ]; then
  echo "== Linux build" >&2
  tests/e2e/on_xvfb.sh -- bash -c 'floor_then_game "$@"' - \
    "$root/build/linux/bench/taskmole_floor" "$root/build/linux/taskmole" \
    "$work/linux-floor.txt" "$work/linux.txt"
fi
if [ "$which" = both ] || [ "$which" = wine ]; then
  echo "== Windows build under Wine" >&2
  TASKMOLE_LAUNCHER=wine \
    WINEPREFIX="$root/build/wine-prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" \
    tests/e2e/on_xvfb.sh -- bash -c 'floor_then_game "$@"' - \
    "$root/build/win32/bench/taskmole_floor.exe" "$root/build/win32/taskmole.exe" \
    "$work/wine-floor.txt" "$work/wine.txt"
fi
if [ "$which" = both ] || [ "$which" = wayland ]; then
  echo "== Native Wayland build" >&2
  floor="$root/build/linux/bench/taskmole_floor_wayland"
  # The command, unforced: with no X display and sway's layer shell it becomes the native one.
  game=()
  if [ -x "$root/build/linux/taskmole-wayland" ]; then
    game=("$root/build/linux/taskmole")
  else
    echo "the native build's row is skipped: build/linux/taskmole-wayland is not built" >&2
  fi
  if [ -x "$floor" ]; then
    bench/on_wayland.sh -- bash -c 'wayland_runs "$@"' - \
      "$floor" "$work/wayland-floor.txt" "${game[@]:-}" "$work/wayland.txt"
  else
    echo "the Wayland row is skipped: no GTK and gtk-layer-shell for its floor" >&2
  fi
fi
echo
"$bench" table "$work/linux-floor.txt" "$work/linux.txt" "$work/wine-floor.txt" "$work/wine.txt" \
  "$work/wayland-floor.txt" "$work/wayland.txt"
