#!/usr/bin/env bash
# Builds every preset and runs every test: the unit and scenario tests (also under the
# sanitizers, and built for Windows and run under Wine), the end-to-end tests of both the
# Linux build and the Windows build (under Wine) on private X servers, the packages, and a
# short run of each fuzzer. On a fresh Debian 12 machine it first installs what all of that
# needs, and makes the tests' Wine prefix. It ends with one line for each preset (passed,
# failed, time) and the names of the tests that failed.
set -euo pipefail
cd "$(dirname "$0")"

./tools/install-packages.sh build test win32 fuzz
./tools/wine-prefix.sh "$PWD/build/wine-prefix"

jobs=$(nproc)

# Formatting is part of the build's rules, and so are the shell scripts' checks.
git ls-files -- '*.cpp' '*.h' | xargs clang-format --dry-run -Werror
{ git ls-files -- '*.sh'; echo .ci/run; } | xargs shellcheck -x --source-path=SCRIPTDIR

summary=()
failed=()
status=0
passed_all=0
failed_all=0
# Every preset is built before any is tested: the Linux preset's end-to-end tests also drive
# the Windows preset's program (build/win32/taskmole.exe, named in the linux preset), and skip
# when it is missing.
presets=(win32 linux sanitize fuzz)
declare -A built
for preset in "${presets[@]}"; do
  echo "== build $preset"
  start=$SECONDS
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  case "$preset" in win32 | linux) cmake --build --preset "$preset" --target package ;; esac
  built[$preset]=$((SECONDS - start))
done
for preset in "${presets[@]}"; do
  echo "== test $preset"
  start=$((SECONDS - ${built[$preset]}))  # its time: its build and its tests
  log="build/ctest-$preset.log"
  mkdir -p build
  ctest --preset "$preset" -j "$jobs" 2>&1 | tee "$log" || status=1
  counts="$(grep -E '^[0-9]+% tests passed' "$log" | tail -n1 || true)"
  total="$(sed -n 's/.* out of \([0-9]*\).*/\1/p' <<<"$counts")"
  bad="$(sed -n 's/.*passed, \([0-9]*\) tests* failed.*/\1/p' <<<"$counts")"
  passed_all=$((passed_all + ${total:-0} - ${bad:-0}))
  failed_all=$((failed_all + ${bad:-0}))
  summary+=("$(printf '%-9s %4s passed, %s failed  %dm%02ds' "$preset:" \
    "$((${total:-0} - ${bad:-0}))" "${bad:-?}" $(((SECONDS - start) / 60)) $(((SECONDS - start) % 60)))")
  while read -r name; do failed+=("$preset: $name"); done < <(
    sed -n '/The following tests FAILED:/,$p' "$log" | sed -n 's/^[[:space:]]*[0-9]* - \(.*\)$/\1/p')
done

echo
echo "== summary"
printf '%s\n' "${summary[@]}"
if [ ${#failed[@]} -gt 0 ]; then
  echo "failed:"
  printf '  %s\n' "${failed[@]}"
fi
echo "total: $passed_all passed, $failed_all failed"
exit "$status"
