#!/usr/bin/env bash
# Builds every preset and runs every test: the unit and scenario tests (also under the
# sanitizers) and the end-to-end tests of the Linux build on private X servers. On a fresh
# Debian 12 machine it first installs what all of that needs.
set -euo pipefail
cd "$(dirname "$0")"

./tools/install-packages.sh build test

jobs=$(nproc)

# Formatting is part of the build's rules.
git ls-files -- '*.cpp' '*.h' | xargs clang-format --dry-run -Werror

for preset in linux sanitize; do
  echo "== $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
done
