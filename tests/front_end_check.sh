#!/usr/bin/env bash
# The `taskmole` command's choice of front end, as a player meets it: the X11 program's own line
# where there is no display; one line and status 1 where a forced front end cannot work; status
# 2 for a front end it does not know; and the program it becomes, found only beside its own file,
# with the player's other arguments and the same process. The front ends are stand-ins that say
# who they are; compositors are fakes that answer only their registry (no layer shell, version 3,
# version 4), and with --sway the real one in WAYLAND_DISPLAY (on_sway.sh).
#   front_end_check.sh [--sway] COMMAND FAKE-COMPOSITOR
set -euo pipefail
sway=0
[ "${1:-}" = --sway ] && { sway=1; shift; }
command="$1"
compositor="$2"
work="$(mktemp -d /tmp/taskmole-front-end-XXXXXX)"
pids=()
# shellcheck disable=SC2317  # run by the trap
cleanup() {
  for p in "${pids[@]}"; do
    if kill "$p" 2>/dev/null; then wait "$p" 2>/dev/null || true; fi
  done
  rm -rf "$work"
}
trap cleanup EXIT
fail=0
bad() { echo "FAIL: $*"; fail=1; }

# A folder with the command and stand-ins for the front ends named: each prints its name, its
# process and its arguments.
folder() {  # name front-end...
  mkdir -p "$work/$1"
  cp "$command" "$work/$1/taskmole"
  for f in "${@:2}"; do
    # shellcheck disable=SC2016  # the stand-in's own parameters
    printf '#!/bin/sh\necho "%s $$${*:+ $*}"\n' "$f" >"$work/$1/taskmole-$f"
    chmod +x "$work/$1/taskmole-$f"
  done
}
folder both x11 wayland
folder x11only x11
folder none
# The same names on PATH and given as argv[0]: never the ones started.
folder decoy x11 wayland
sed -i 's/echo "/echo "decoy /' "$work/decoy/taskmole-x11" "$work/decoy/taskmole-wayland"

# Runs a command line (variables first, as env takes them) on none of the displays and checks
# its status, its whole standard output (PID: the process started) and its whole standard error.
check() {  # what status out err [VAR=value...] program [args...]
  local what="$1" want_status="$2" want_out="$3" want_err="$4"
  shift 4
  local status=0
  env -u DISPLAY -u WAYLAND_DISPLAY -u WAYLAND_SOCKET -u TASKMOLE_FRONT_END \
    PATH="$work/decoy:/usr/bin:/bin" "$@" >"$work/out" 2>"$work/err" </dev/null &
  local pid=$!
  wait "$pid" || status=$?
  want_out="${want_out//PID/$pid}"
  [ "$status" = "$want_status" ] || bad "$what: status $status, not $want_status"
  [ "$(cat "$work/out")" = "$want_out" ] || bad "$what: printed \"$(cat "$work/out")\", not \"$want_out\""
  [ "$(cat "$work/err")" = "$want_err" ] || bad "$what: said \"$(cat "$work/err")\", not \"$want_err\""
}

run="$(mktemp -d "$work/run-XXXXXX")"
chmod 700 "$run"
for v in 0 3 4; do
  XDG_RUNTIME_DIR="$run" "$compositor" "fake-$v" "$v" >"$work/fake-$v.out" &
  pids+=($!)
done
for v in 0 3 4; do
  for _ in $(seq 100); do [ -s "$work/fake-$v.out" ] && break; sleep 0.05; done
  [ -s "$work/fake-$v.out" ] || { echo "the fake compositor $v did not start"; exit 1; }
done

b="$work/both/taskmole"
nolayer=(WAYLAND_DISPLAY="$run/fake-0")
v3=(WAYLAND_DISPLAY="$run/fake-3")
v4=(WAYLAND_DISPLAY="$run/fake-4")
# The real X11 program where no display is named: its own one line.
check "no display at all" 1 "" "taskmole: cannot open the X display ''" "$command"
check "x11 forced, no display" 1 "" "taskmole: cannot open the X display ''" \
  TASKMOLE_FRONT_END=x11 "$command"
# Stand-ins from here.
check "an X11 session" 0 "x11 PID" "" DISPLAY=:99 "$b"
check "layer shell 4" 0 "wayland PID" "" "${v4[@]}" "$b"
check "layer shell 4 beside an X display" 0 "wayland PID" "" DISPLAY=:99 "${v4[@]}" "$b"
check "layer shell 4, named in XDG_RUNTIME_DIR" 0 "wayland PID" "" \
  XDG_RUNTIME_DIR="$run" WAYLAND_DISPLAY=fake-4 "$b"
check "layer shell 3 (KWin 5.27)" 0 "x11 PID" "" DISPLAY=:99 "${v3[@]}" "$b"
check "no layer shell (GNOME)" 0 "x11 PID" "" DISPLAY=:99 "${nolayer[@]}" "$b"
check "a Wayland display that does not answer" 0 "x11 PID" "" \
  DISPLAY=:99 WAYLAND_DISPLAY="$run/nothing-here" "$b"
check "the player's arguments" 0 "wayland PID --bogus two words" "" \
  "${v4[@]}" "$b" --bogus --front-end=wayland "two words"
check "x11 forced on layer shell 4" 0 "x11 PID" "" TASKMOLE_FRONT_END=x11 "${v4[@]}" "$b"
check "the option over the variable" 0 "x11 PID" "" \
  TASKMOLE_FRONT_END=wayland "${v4[@]}" "$b" --front-end=x11
check "wayland forced on layer shell 3" 0 "wayland PID" "" \
  TASKMOLE_FRONT_END=wayland DISPLAY=:99 "${v3[@]}" "$b"
check "wayland forced, no Wayland" 1 "" \
  "taskmole: cannot use the wayland front end: no Wayland display is named (WAYLAND_DISPLAY)" \
  TASKMOLE_FRONT_END=wayland DISPLAY=:99 "$b"
check "wayland forced, no answer" 1 "" \
  "taskmole: cannot use the wayland front end: cannot connect to the Wayland display '$run/nothing-here'" \
  WAYLAND_DISPLAY="$run/nothing-here" "$b" --front-end=wayland
check "wayland forced, no layer shell" 1 "" \
  "taskmole: cannot use the wayland front end: the Wayland compositor offers no layer shell (zwlr_layer_shell_v1)" \
  "${nolayer[@]}" "$b" --front-end wayland
check "an unknown front end" 2 "" \
  "taskmole: invalid front end 'qt' (x11 or wayland; try 'taskmole --help')" "$b" --front-end=qt
check "an unknown TASKMOLE_FRONT_END" 2 "" \
  "taskmole: invalid TASKMOLE_FRONT_END 'X11' (x11 or wayland; try 'taskmole --help')" \
  TASKMOLE_FRONT_END=X11 "$b"
check "the native program missing" 0 "x11 PID" \
  "taskmole: taskmole-wayland is not installed beside taskmole; starting the x11 front end" \
  "${v4[@]}" "$work/x11only/taskmole"
check "the native program missing, forced" 1 "" \
  "taskmole: cannot use the wayland front end: taskmole-wayland is not installed beside taskmole" \
  TASKMOLE_FRONT_END=wayland "${v4[@]}" "$work/x11only/taskmole"
check "no front end beside it" 1 "" "taskmole: taskmole-x11 is not installed beside taskmole" \
  DISPLAY=:99 "$work/none/taskmole"
# Started through a link elsewhere, under another argv[0]: the front ends beside its own file.
ln -s "$b" "$work/decoy/mole"
# shellcheck disable=SC2016  # the inner shell's own parameters
check "through a link, another argv[0]" 0 "x11 PID" "" \
  DISPLAY=:99 bash -c 'exec -a "$0" "$1"' "$work/decoy/taskmole" "$work/decoy/mole"
# Through the dynamic loader the process's executable is the loader: still its own folder.
if [ -x /lib64/ld-linux-x86-64.so.2 ]; then
  check "through the dynamic loader" 0 "x11 PID" "" DISPLAY=:99 /lib64/ld-linux-x86-64.so.2 "$b"
fi
check "--help answered by the command itself" 0 "$("$command" --help)" "" \
  "$work/none/taskmole" --help
"$command" --help | grep -q -- "--front-end=NAME" || bad "--help does not tell of --front-end"
"$command" --help | grep -q "TASKMOLE_FRONT_END" || bad "--help does not tell of TASKMOLE_FRONT_END"

if [ "$sway" = 1 ]; then
  # A real compositor's registry: sway offers the layer shell at version 4.
  check "sway" 0 "wayland PID" "" DISPLAY="${DISPLAY:-}" WAYLAND_DISPLAY="$WAYLAND_DISPLAY" "$b"
  check "x11 forced on sway" 0 "x11 PID" "" \
    DISPLAY="${DISPLAY:-}" WAYLAND_DISPLAY="$WAYLAND_DISPLAY" TASKMOLE_FRONT_END=x11 "$b"
fi
[ "$fail" -eq 0 ] && echo "ok: the front end chosen in every case"
exit "$fail"
