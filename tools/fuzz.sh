#!/usr/bin/env bash
# A longer run of every fuzzer, side by side: SECONDS each (default 600), keeping what they find
# in build/fuzz/long/<name>/ so that the next run starts from there. The long-line seeds are
# checked once, not fuzzed: mutating them costs most of the time for little new (set
# FUZZ_LONG=--long to fuzz them too). Builds the fuzz preset first; prints each fuzzer's
# figures and the totals.
# Usage: tools/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}

./tools/install-packages.sh fuzz
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"

pids=()
for name in ini hiscore; do
  fuzz/run.sh "build/fuzz/fuzz/${name}_fuzzer" "$seconds" "build/fuzz/long/$name" ${FUZZ_LONG:+"$FUZZ_LONG"} \
    >"build/fuzz/long-$name.txt" 2>&1 &
  pids+=($!)
done
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
cat build/fuzz/long-ini.txt build/fuzz/long-hiscore.txt
awk '/ runs in / { runs += $2; rate += $7 }
     END { printf "total: %d runs, %d exec/s\n", runs, rate }' \
  build/fuzz/long-ini.txt build/fuzz/long-hiscore.txt
exit "$status"
