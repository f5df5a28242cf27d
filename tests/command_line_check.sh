#!/usr/bin/env bash
# The program's command line: --help and --version answer on standard output with status 0 and
# start no game (no display is given); any other argument, Qt's own options among them, gets
# one line on standard error and status 2.
#   command_line_check.sh PROGRAM [LAUNCHER]   (LAUNCHER: wine for the Windows program)
set -euo pipefail
program="$1"
launcher=("${@:2}")
work="$(mktemp -d /tmp/taskmole-cmdline-XXXXXX)"
trap 'rm -rf "$work"' EXIT

# A case: the arguments (one word each, | between), the status, and the whole first line of
# standard output or of standard error, whichever is not to be empty.
cases=(
  "--help|0|out|Usage: taskmole [OPTION]"
  "--version|0|out|taskmole 1.0.0"
  "--help|--bogus|0|out|Usage: taskmole [OPTION]"
  "--bogus|2|err|taskmole: unrecognized option '--bogus' (try 'taskmole --help')"
  "--bogus|--help|2|err|taskmole: unrecognized option '--bogus' (try 'taskmole --help')"
  "-platform|offscreen|2|err|taskmole: unrecognized option '-platform' (try 'taskmole --help')"
  "-display|:0|2|err|taskmole: unrecognized option '-display' (try 'taskmole --help')"
  "--he|2|err|taskmole: unrecognized option '--he' (try 'taskmole --help')"
  "-h|2|err|taskmole: unrecognized option '-h' (try 'taskmole --help')"
  "two words|2|err|taskmole: unexpected argument 'two words' (try 'taskmole --help')"
)

fail=0
for c in "${cases[@]}"; do
  IFS='|' read -r -a fields <<<"$c"
  n=${#fields[@]}
  args=("${fields[@]:0:n-3}")
  want_status=${fields[n-3]}
  stream=${fields[n-2]}
  want=${fields[n-1]}
  status=0
  env -u DISPLAY -u WAYLAND_DISPLAY "${launcher[@]}" "$program" "${args[@]}" \
    >"$work/out" 2>"$work/err" </dev/null || status=$?
  other=err
  [ "$stream" = out ] || other=out
  what="taskmole ${args[*]}"
  [ "$status" = "$want_status" ] || { echo "FAIL: $what: status $status, not $want_status"; fail=1; }
  [ "$(head -n1 "$work/$stream" | tr -d '\r')" = "$want" ] ||
    { echo "FAIL: $what: its $stream begins \"$(head -n1 "$work/$stream")\", not \"$want\""; fail=1; }
  [ ! -s "$work/$other" ] || { echo "FAIL: $what: its $other has \"$(cat "$work/$other")\""; fail=1; }
  if [ "$stream" = err ] && [ "$(wc -l <"$work/err")" != 1 ]; then
    echo "FAIL: $what: more than one line on standard error"
    fail=1
  fi
done
[ "$fail" -eq 0 ] && echo "ok: ${#cases[@]} command lines"
exit "$fail"
