#!/usr/bin/env bash
# Runs the end-to-end tests of both builds N times while other work loads every core, and
# prints how many runs of each test passed, with the load the machine was under.
#   tools/stress-e2e.sh N [LANES] [REGEX]
# LANES runs go side by side (default 4), each on X servers and Wine prefixes of its own;
# REGEX picks tests by name (ctest -R). STRESS_LOAD sets the load per core, in percent
# (default 80): stress-ng keeps one worker on every core busy that share of the time.
# STRESS_LOCK names a file that each run holds (flock) while its tests run, so that desktop
# sessions of other work on the machine wait between runs rather than meet the tests' own.
# Every retry the harness made (a line of a test beginning "retry: ") is counted, by its cause.
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:?usage: tools/stress-e2e.sh N [LANES] [REGEX]}"
lanes="${2:-4}"
regex="${3:-}"
load="${STRESS_LOAD:-80}"

./tools/install-packages.sh build test win32 stress
./tools/wine-prefix.sh "$PWD/build/wine-prefix"
for preset in win32 linux; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$(nproc)" >/dev/null
done
for preset in win32 linux; do cmake --build --preset "$preset" --target package >/dev/null; done

out="build/stress-e2e"
rm -rf "$out"
mkdir -p "$out"
stress-ng --cpu "$(nproc)" --cpu-load "$load" --timeout 0 >"$out/stress-ng.log" 2>&1 &
stress=$!
trap 'kill $stress 2>/dev/null || true; wait 2>/dev/null || true' EXIT
# The load the tests met, every ten seconds.
(while sleep 10; do cut -d' ' -f1 /proc/loadavg; done) >"$out/load.txt" &
sampler=$!

lane() {
  local n=$1
  for ((i = n; i <= runs; i += lanes)); do
    ${STRESS_LOCK:+flock "$STRESS_LOCK"} ctest --preset linux -L e2e ${regex:+-R "$regex"} \
      -j "$(nproc)" -V >"$out/run-$i.log" 2>&1 || true
    # flock is not fair: a pause lets whoever waits for the lock take it before the next run.
    if [ -n "${STRESS_LOCK:-}" ]; then sleep 20; fi
  done
}
started=$SECONDS
pids=()
for ((l = 1; l <= lanes && l <= runs; l++)); do
  lane "$l" &
  pids+=($!)
done
wait "${pids[@]}"
kill "$sampler" 2>/dev/null || true

echo "== $runs runs of the end-to-end tests, $lanes at a time, with stress-ng at $load% on $(nproc) cores"
echo "   load average (1 min) while they ran: $(sort -n "$out/load.txt" | awk '
  { v[NR] = $1; s += $1 } END { if (NR) printf "min %.1f, median %.1f, max %.1f", v[1], v[int((NR + 1) / 2)], v[NR] }')"
echo "   wall time: $(((SECONDS - started) / 60)) min $(((SECONDS - started) % 60)) s"
cat "$out"/run-*.log | sed -n 's/^ *[0-9]*\/[0-9]* Test *#[0-9]*: \([^ ]*\) \.*\** *\([A-Za-z]*\).*/\1 \2/p' |
  awk -v runs="$runs" '
    { seen[$1]++
      if ($2 == "Passed") ok[$1]++
      else if ($2 == "Skipped" || $2 == "Not") skipped[$1]++
      else bad[$1] = bad[$1] " " $2 }
    END {
      for (t in seen)
        printf "%-34s %3d of %3d passed%s%s\n", t, ok[t], seen[t] - skipped[t],
          skipped[t] ? ", " skipped[t] " skipped" : "", bad[t] ? "  (" substr(bad[t], 2) ")" : ""
    }' | sort
grep -l "Failed\|Timeout" "$out"/run-*.log 2>/dev/null | sed 's/^/   a failure is in /' || true
# Verbose output prefixes each line of a test with its number; the result lines name it.
retries="$(for log in "$out"/run-*.log; do
  awk '
    match($0, /Test +#[0-9]+: [^ ]+/) { split(substr($0, RSTART, RLENGTH), p, /[#: ]+/); name[p[2]] = p[3] }
    match($0, /^[0-9]+: retry: /) { n = substr($0, 1, index($0, ":") - 1); cause[n] = cause[n] "\n" substr($0, RLENGTH + 1) }
    END { for (n in cause) { k = split(substr(cause[n], 2), c, "\n"); for (i = 1; i <= k; i++) { gsub(/[0-9]+/, "N", c[i]); print name[n] ": " c[i] } } }' "$log"
done | sort | uniq -c | sort -rn)"
if [ -n "$retries" ]; then
  echo "   retries the harness made, by test and cause (numbers as N), over all runs:"
  printf '%s\n' "$retries" | sed 's/^/   /'
else
  echo "   retries the harness made: none"
fi
