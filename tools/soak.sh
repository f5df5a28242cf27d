#!/usr/bin/env bash
# The long soak: the endurance tests of both builds over more rounds than ./test.sh plays
# (20 unless told), side by side, each printing what the program held after every round.
#   tools/soak.sh [ROUNDS]
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/install-packages.sh build test win32
./tools/wine-prefix.sh "$PWD/build/wine-prefix"
for preset in win32 linux; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$(nproc)" >/dev/null
done
TASKMOLE_SOAK_ROUNDS="${1:-20}" ctest --preset linux -R 'Endurance' -j 2 --output-on-failure -V |
  grep -E '^[0-9]+: +[0-9]+ +[0-9]+|round  RSS|Test +#|tests passed|Failure'
