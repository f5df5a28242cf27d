#!/usr/bin/env bash
# Runs a command on a private headless GNOME Shell (Wayland, one virtual monitor of 1024 x 768)
# with XWayland, as a user of the tests' own (made here when missing), with a session bus and a
# stand-in system bus of its own. A Wayland terminal (foot) holds the keyboard when the command
# starts; what is typed into it lands in a file. The command gets:
#   DISPLAY            XWayland, which lets root in
#   E2E_WAYLAND_SCREEN the X root shows nothing of what the compositor draws
#   E2E_INPUT_SOCKET   the input daemon: keys and clicks through mutter's remote desktop
#   E2E_GRAB           X Y W H: a PNG of what the compositor shows there
#   E2E_SHELL_TABLIST  the shell's Alt-Tab list, E2E_SHELL_FOCUS the window with the keyboard,
#   E2E_APP_POINT      a point inside the terminal, E2E_APP_INPUT the file of what it was typed
#   E2E_SHELL_UNFOCUS  takes the keyboard from every window
#   E2E_SHELL_POPUP    says (status 0) whether the overview is open, E2E_SHELL_POPUP_KEY opens it
#   E2E_SHELL_OVERVIEW the windows the overview shows (shell.py pinned: those on one workspace
#                      only, which mutter says of the keyboard window, the dialog and the box
#                      while the dialog or the box is open, though they play on every one)
#   E2E_SHELL_DESKTOP [N]  switches to workspace N, says the one in view
#   on_gnome.sh --xdisplay-shim LIB [--shots DIR] -- command...
set -euo pipefail
# shellcheck source=tests/e2e/session_user.sh
. "$(dirname "$0")/session_user.sh"
here="$(cd "$(dirname "$0")" && pwd)"
user=taskmole-gnome
shim=
while [ $# -gt 0 ]; do
  case "$1" in
    --shots) export E2E_SHOTS="$2"; shift 2 ;;
    --xdisplay-shim) shim="$2"; shift 2 ;;
    --) shift; break ;;
    *) break ;;
  esac
done
[ "$(id -u)" = 0 ] || { echo "on_gnome.sh runs as root: it starts the shell as a user of its own" >&2; exit 1; }
# The session and the command ahead of the machine's other work, as a desktop puts its player's
# session ahead of background jobs: a round's keys pass the compositor and XWayland in time. At
# a load of 60 on 15 cores they were held up for a mole's whole rise, and perfect rounds failed.
renice -n -10 -p $$ >/dev/null
[ -f "$shim" ] || { echo "on_gnome.sh needs --xdisplay-shim LIB (the build's taskmole_xdisplay_shim)" >&2; exit 1; }
need on_gnome.sh gnome-shell Xwayland foot dbus-daemon /usr/bin/python3 xhost setpriv setsid flock socat
session_user "$user"

work="$(mktemp -d /tmp/taskmole-gnome-XXXXXX)"
chmod 755 "$work"
run="$work/run" io="$work/io" home="$work/home"
mkdir "$run" "$io" "$home" "$work/root-run"
chmod 700 "$run" "$work/root-run"
# The shell and the input daemon run as the tests' user, who may not read the build's or the
# sources' folder (a clone under /root): they get copies.
install -m 644 "$shim" "$work/xdisplay_shim.so"
shim="$work/xdisplay_shim.so"
install -m 644 "$here/gnome/input_daemon.py" "$here/gnome/line_server.py" "$work/"
# Every wait below is bounded; E2E_TIME_SCALE stretches the bounds for slow builds.
scale="${E2E_TIME_SCALE:-1}"
tenths() { awk -v s="$1" -v k="$scale" 'BEGIN { printf "%d", s * 10 * (k > 0 ? k : 1) }'; }
pids=()
display=
# shellcheck disable=SC2317  # run by the trap below
cleanup() {
  local p
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    p=${pids[i]}
    # Each was started in a session of its own: its children (XWayland) go with it.
    kill -TERM -- "-$p" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$p" 2>/dev/null || break; sleep 0.1; done
    kill -KILL -- "-$p" 2>/dev/null || true
    wait "$p" 2>/dev/null || true
  done
  # What the shell started in sessions of its own (ibus-daemon), known by this run's folder in
  # its environment.
  for p in $(pgrep -u "$user" || true); do
    tr '\0' '\n' 2>/dev/null <"/proc/$p/environ" | grep -qxF "XDG_RUNTIME_DIR=$run" &&
      kill -KILL "$p" 2>/dev/null
  done
  # A shell that was killed leaves its display's lock and sockets behind.
  for n in ${display:+$display $((display + 1))}; do
    [ -n "${shell_pid:-}" ] &&
      [ "$(tr -d ' \n' 2>/dev/null <"/tmp/.X$n-lock")" = "$shell_pid" ] &&
      rm -f "/tmp/.X$n-lock" "/tmp/.X11-unix/X$n"
  done
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# The user's settings, read without dconf: no animations, new windows centred, the tests' blue
# as the background, the probe enabled, no banners, no screen lock, keypad digits as digits.
mkdir -p "$home/config/glib-2.0/settings" "$home/data/gnome-shell/extensions"
cp -r "$here/gnome/probe@taskmole" "$home/data/gnome-shell/extensions/"
cat >"$home/config/glib-2.0/settings/keyfile" <<'EOF'
[org/gnome/shell]
enabled-extensions=['probe@taskmole']
disable-user-extensions=false
disable-extension-version-validation=true
welcome-dialog-last-shown-version='999'

[org/gnome/desktop/interface]
enable-animations=false

[org/gnome/mutter]
center-new-windows=true

[org/gnome/desktop/background]
picture-uri=''
picture-uri-dark=''
picture-options='none'
color-shading-type='solid'
primary-color='#3a6ea5'

[org/gnome/desktop/notifications]
show-banners=false

[org/gnome/desktop/session]
idle-delay=uint32 0

[org/gnome/desktop/screensaver]
lock-enabled=false
idle-activation-enabled=false

[org/gnome/desktop/peripherals/keyboard]
numlock-state=true
remember-numlock-state=true
EOF
# The buses let root in too: the harness asks the shell's probe.
for bus in session system; do
  cat >"$work/$bus-bus.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=$io/$bus-bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="root"/>
    <allow user="$user"/>
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
EOF
done
chown -R "$user:" "$run" "$io" "$home"
session_bus="unix:path=$io/session-bus"
# A command as the user, in the run's folder (the user may not read the caller's) and a session
# of its own (so that its children go with it): run in place, it keeps its process id, which $!
# then names. It is killed if this script is, before
# it could clean up.
as_user=(setsid -w setpriv --reuid="$user" --regid="$user" --init-groups --pdeathsig KILL
  env -i -C "$work" PATH=/usr/bin:/bin HOME="$home" LANG=C.UTF-8 XDG_RUNTIME_DIR="$run"
  XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache"
  GSETTINGS_BACKEND=keyfile DBUS_SESSION_BUS_ADDRESS="$session_bus"
  DBUS_SYSTEM_BUS_ADDRESS="unix:path=$io/system-bus")
fail() {
  echo "on_gnome.sh: $1" >&2
  for log in "$work"/*.log "$io"/*.log; do [ -s "$log" ] && { echo "== $log"; tail -n 40 "$log"; } >&2; done
  exit 1
}
# Until the command succeeds, while every process started so far runs, `seconds` at most.
wait_for() {
  local seconds=$1 what=$2 p
  shift 2
  for _ in $(seq "$(tenths "$seconds")"); do
    "$@" >/dev/null 2>&1 && return 0
    for p in "${pids[@]}"; do kill -0 "$p" 2>/dev/null || fail "$what: a process ended ($p)"; done
    sleep 0.1
  done
  fail "$what: not within ${seconds}s"
}
probe() { /usr/bin/python3 "$here/gnome/shell.py" --bus "$session_bus" "$@"; }

for bus in session system; do
  "${as_user[@]}" dbus-daemon --nofork --nopidfile --config-file="$work/$bus-bus.conf" \
    >"$work/$bus-bus.log" 2>&1 &
  pids+=($!)
done
wait_for 30 "the buses" test -S "$io/session-bus" -a -S "$io/system-bus"

# XWayland's display: the first free one from :200, held under a lock until the shell has
# taken it (its lock file written), so that runs side by side never pick the same. Mutter takes
# the next number too, for the services it starts.
exec 9>/tmp/taskmole-gnome-display.lock
flock 9
free() { [ ! -e "/tmp/.X$1-lock" ] && [ ! -e "/tmp/.X11-unix/X$1" ]; }
for ((n = 200; n < 299; n += 2)); do
  free "$n" && free $((n + 1)) && { display=$n; break; }
done
[ -n "$display" ] || fail "no free X display in :200 to :299"
"${as_user[@]}" XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=GNOME \
  LD_PRELOAD="$shim" TASKMOLE_XDISPLAY="$display" \
  gnome-shell --headless --wayland --virtual-monitor 1024x768 >"$work/shell.log" 2>&1 &
shell_pid=$!
pids+=("$shell_pid")
wait_for 60 "XWayland's display :$display" test -e "/tmp/.X$display-lock"
flock -u 9
exec 9>&-
grep -q "$shell_pid" "/tmp/.X$display-lock" || fail "another server took :$display"

wait_for 180 "the shell's start" probe started
probe close-overview >/dev/null
wait_for 30 "the overview to close" probe overview-closed
auth="$(find "$run" -maxdepth 1 -name '.mutter-Xwaylandauth.*' | head -n1)"
wait_for 60 "XWayland" "${as_user[@]}" DISPLAY=":$display" XAUTHORITY="$auth" xhost +si:localuser:root

# The terminal that holds the keyboard, its input written to a file as it comes.
app_input="$io/app-input"
"${as_user[@]}" WAYLAND_DISPLAY=wayland-0 foot --title=taskmole-foot --window-size-pixels=320x200 \
  sh -c "stty raw -echo; exec cat >$app_input" >"$work/foot.log" 2>&1 &
pids+=($!)
# shellcheck disable=SC2317  # run by wait_for
focused_on_foot() { probe focus | grep -q "	taskmole-foot\$"; }
wait_for 60 "foot to have the keyboard" focused_on_foot
wait_for 30 "foot's reader" test -e "$app_input"

"${as_user[@]}" /usr/bin/python3 "$work/input_daemon.py" "$io/input" "$io/grab" \
  "$io/input.log" \
  >"$work/input-daemon.log" 2>&1 &
pids+=($!)
wait_for 60 "the input daemon" test -S "$io/input" -a -S "$io/grab"

export DISPLAY=":$display"
export XDG_RUNTIME_DIR="$work/root-run"
export E2E_WAYLAND_SCREEN=1
export E2E_INPUT_SOCKET="$io/input"
export E2E_APP_INPUT="$app_input"
shell_py="$(printf '%q ' /usr/bin/python3 "$here/gnome/shell.py" --bus "$session_bus")"
E2E_GRAB="$(printf '%q ' "$here/gnome/grab.sh" "$io/grab")"
export E2E_GRAB
export E2E_SHELL_TABLIST="${shell_py}tablist"
export E2E_SHELL_OVERVIEW="${shell_py}overview"
export E2E_SHELL_DESKTOP="${shell_py}desktop"
export E2E_SHELL_FOCUS="${shell_py}focus"
export E2E_SHELL_KEYBOARD="${shell_py}keyboard"
export E2E_APP_POINT="${shell_py}point taskmole-foot"
export E2E_SHELL_UNFOCUS="${shell_py}unfocus"
export E2E_SHELL_POPUP="${shell_py}overview-shown"
export E2E_SHELL_POPUP_KEY=Super_L
unset WAYLAND_DISPLAY
status=0
"$@" || status=$?
if [ "$status" != 0 ]; then
  for log in "$work/shell.log" "$io/input.log"; do echo "== $log (last lines)"; tail -n 30 "$log"; done
fi
exit "$status"
