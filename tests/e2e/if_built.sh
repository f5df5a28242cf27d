#!/usr/bin/env bash
# Runs the command only if the program it drives has been built; otherwise the test is skipped.
#   if_built.sh PROGRAM command...
set -euo pipefail
program="$1"
shift
if [ ! -f "$program" ]; then
  echo "skipped: $program is not built (cmake --preset win32 && cmake --build --preset win32)"
  exit 77
fi
exec "$@"
