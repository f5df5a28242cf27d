#!/usr/bin/env bash
# Builds every preset and runs every test: the unit and scenario tests (also under the
# sanitizers, and built for Windows and run under Wine), the end-to-end tests of both the
# Linux build and the Windows build (under Wine) on private X servers, and a short run of each
# fuzzer. On a fresh Debian 12 machine it first installs what all of that needs, and makes the
# tests' Wine prefix.
set -euo pipefail
cd "$(dirname "$0")"

./tools/install-packages.sh build test win32 fuzz
./tools/wine-prefix.sh "$PWD/build/wine-prefix"

jobs=$(nproc)

# Formatting is part of the build's rules.
git ls-files -- '*.cpp' '*.h' | xargs clang-format --dry-run -Werror

# The Windows build first: the Linux preset's end-to-end tests drive it too.
for preset in win32 linux sanitize fuzz; do
  echo "== $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  case "$preset" in win32 | linux) cmake --build --preset "$preset" --target package ;; esac
  ctest --preset "$preset" -j "$jobs"
done
