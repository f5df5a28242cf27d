#!/usr/bin/env bash
# Measures both builds from outside, each on a private Xvfb of its own, and prints one table:
# the Linux build, and the Windows build under Wine, side by side with the goals.
#   bench/run.sh [--linux-only | --wine-only]
# It never fails for a missed goal: it measures and prints.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
which="both"
case "${1:-}" in
  --linux-only) which=linux ;;
  --wine-only) which=wine ;;
  "") ;;
  *) echo "usage: bench/run.sh [--linux-only | --wine-only]" >&2; exit 2 ;;
esac

./tools/install-packages.sh build test win32
jobs=$(nproc)
cmake --preset linux >/dev/null
cmake --build --preset linux -j "$jobs" --target taskmole taskmole_bench
if [ "$which" != linux ]; then
  ./tools/wine-prefix.sh "$root/build/wine-prefix"
  cmake --preset win32 >/dev/null
  cmake --build --preset win32 -j "$jobs" --target taskmole
fi

bench="$root/build/linux/bench/taskmole_bench"
work="$(mktemp -d /tmp/taskmole-bench-XXXXXX)"
trap 'rm -rf "$work"' EXIT
touch "$work/linux.txt" "$work/wine.txt"

if [ "$which" != wine ]; then
  echo "== Linux build" >&2
  tests/e2e/on_xvfb.sh -- "$bench" measure "$work/linux.txt" ||
    echo "the Linux build's run did not finish" >&2
fi
if [ "$which" != linux ]; then
  echo "== Windows build under Wine" >&2
  TASKMOLE_EXE="$root/build/win32/taskmole.exe" TASKMOLE_LAUNCHER=wine \
    WINEPREFIX="$root/build/wine-prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" \
    tests/e2e/on_xvfb.sh -- "$bench" measure "$work/wine.txt" ||
    echo "the Windows build's run did not finish" >&2
fi
echo
"$bench" table "$work/linux.txt" "$work/wine.txt"
