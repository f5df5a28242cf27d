#!/usr/bin/env bash
# Runs one fuzzer: first each seed of fuzz/corpus/<name>/ and fuzz/corpus/<name>-long/ once, then
# fuzzing for SECONDS from the seeds of <name>/ (and of <name>-long/ with --long: inputs with
# lines of megabytes, each as slow as thousands of others). The inputs it finds and any failing
# one stay under WORKDIR, which --fresh empties first. Prints the figures of the run.
# Usage: fuzz/run.sh FUZZER SECONDS WORKDIR [--fresh] [--long]
set -euo pipefail
fuzzer=$1
seconds=$2
work=$3
shift 3
fresh=no
long=no
for option in "$@"; do
  case "$option" in
    --fresh) fresh=yes ;;
    --long) long=yes ;;
    *) echo "unknown option: $option" >&2; exit 2 ;;
  esac
done
here=$(cd "$(dirname "$0")" && pwd)
name=$(basename "$fuzzer")
name=${name%_fuzzer}
seeds=$here/corpus/$name
if [ "$fresh" = yes ]; then rm -rf "$work"; fi
mkdir -p "$work/corpus" "$work/failures"
log=$work/fuzz.log

# Every seed once, the long ones too: each case they hold is checked on every run.
if ! "$fuzzer" -artifact_prefix="$work/failures/" "$seeds"/* "$seeds-long"/* >"$work/seeds.log" 2>&1; then
  tail -n 60 "$work/seeds.log"
  echo "$name: a seed fails, see $work/seeds.log" >&2
  exit 1
fi

dirs=("$work/corpus" "$seeds")
if [ "$long" = yes ]; then dirs+=("$seeds-long"); fi
status=0
start=$(date +%s)
"$fuzzer" "${dirs[@]}" -dict="$here/taskmole.dict" -max_len=8192 -timeout=60 \
  -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$work/failures/" \
  >"$log" 2>&1 || status=$?
elapsed=$(($(date +%s) - start))

stat() { sed -n "s/^stat::$1: *//p" "$log" | tail -1; }
last=$(grep -E '^#[0-9]+' "$log" | tail -1 || true)
cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")
ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")
corpus=$(sed -n 's/.* corp: \([0-9]*\/[0-9a-zA-Z]*\).*/\1/p' <<<"$last")
echo "$name: $(stat number_of_executed_units) runs in ${elapsed} s," \
  "$(stat average_exec_per_sec) exec/s, cov: ${cov:-?} ft: ${ft:-?}, corpus ${corpus:-?}" \
  "(log: $log)"
if [ "$status" -ne 0 ]; then
  tail -n 60 "$log"
  echo "$name: failed, the input is in $work/failures/" >&2
fi
exit "$status"
