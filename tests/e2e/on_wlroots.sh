#!/usr/bin/env bash
# Runs a command on a private headless wlroots desktop of 1024 x 768 without XWayland, waybar
# (30 px, its task list a wlr/taskbar) at the bottom or the top and a Wayland terminal (foot)
# holding the keyboard, each a row of the table below:
#   sway-bottom  sway 1.7, xwayland disable, the bar at the bottom
#   sway-top     the same, the bar at the top
#   phoc         phoc 0.24 (phosh's compositor), the bar at the bottom
# The compositor will not run as root, so it runs as a user of the tests' own. The command gets
# WAYLAND_DISPLAY (the compositor's socket, by its path), E2E_DESKTOP (the row), E2E_BAR
# (bottom or top) and E2E_BAR_HEIGHT, E2E_TERMINAL_INPUT (a file of every byte typed into the
# terminal), E2E_TOOLS, E2E_INPUT_SOCKET (the keyboard of the tests' own, "keydown NAME" and
# "keyup NAME" a line) and on sway SWAYSOCK. Everything runs in a mount and network namespace
# of its own, its /tmp private.
#   on_wlroots.sh --desktop ROW --tools DIR [--shots DIR] -- command...
set -euo pipefail
if [ -z "${E2E_OWN_NAMESPACE:-}" ]; then
  [ "$(id -u)" = 0 ] || { echo "on_wlroots.sh runs as root: it starts the compositor as a user of its own" >&2; exit 1; }
  E2E_OWN_NAMESPACE=1 exec unshare --mount --net --propagation private "$0" "$@"
fi
# shellcheck source=tests/e2e/session_user.sh
. "$(dirname "$0")/session_user.sh"
user=taskmole-wlroots
desktop=
tools=
while [ $# -gt 0 ]; do
  case "$1" in
    --desktop) desktop="$2"; shift 2 ;;
    --tools) tools="$2"; shift 2 ;;
    --shots) export E2E_SHOTS="$2"; shift 2 ;;
    --) shift; break ;;
    *) break ;;
  esac
done
case "$desktop" in
  sway-bottom) compositor=sway bar=bottom ;;
  sway-top) compositor=sway bar=top ;;
  phoc) compositor=phoc bar=bottom ;;
  *) echo "on_wlroots.sh: --desktop sway-bottom, sway-top or phoc" >&2; exit 2 ;;
esac
for tool in taskmole_toplevels taskmole_virtual_pointer taskmole_virtual_keyboard; do
  [ -x "$tools/$tool" ] || { echo "on_wlroots.sh: no $tool in '$tools' (--tools)" >&2; exit 2; }
done
need on_wlroots.sh "$compositor" waybar foot grim socat
session_user "$user"
mount -t tmpfs -o mode=1777 taskmole-wlroots-tmp /tmp

compositor_folder taskmole-wlroots "$user"

height=30
cat >"$work/waybar.json" <<EOF2
{ "layer": "top", "position": "$bar", "height": $height, "exclusive": true,
  "modules-left": ["wlr/taskbar"],
  "wlr/taskbar": { "format": "{title}", "all-outputs": true } }
EOF2
# One colour, so that the harness finds the bar's edge by its pixels.
cat >"$work/waybar.css" <<'EOF2'
* { font-family: monospace; font-size: 12px; min-height: 0; border: none; border-radius: 0; }
window#waybar { background: #202020; color: #ffffff; }
EOF2
# The terminal writes every byte typed into it to a file, unechoed, one at a time.
cat >"$work/terminal.sh" <<EOF2
#!/bin/sh
stty raw -echo
exec cat >>"$work/run/typed"
EOF2
# With no input device, phoc offers no seat (so no keyboard to a terminal) and sway a seat
# without a pointer (so sway's own cursor commands reach no client): a pointer of the tests'
# own, plugged in for the whole run.
# And a keyboard that stays plugged in, fed by the harness on a socket (E2E_INPUT_SOCKET).
hold="\"$tools/taskmole_virtual_pointer\" hold || exit 1
\"$tools/taskmole_virtual_keyboard\" \"$work/run/keys.sock\" || exit 1"
# Waybar 0.9.17 at times ends at its start ("basic_string::_M_create", about 1 start in 5 here):
# started again, three times at most, until the desktop is ready; each time said.
cat >"$work/start.sh" <<EOF2
#!/bin/sh
$hold
(
  for try in 1 2 3; do
    waybar -c "$work/waybar.json" -s "$work/waybar.css" >"$work/run/waybar.log" 2>&1 && exit 0
    [ -e "$work/run/ready" ] && exit 1
    echo "retry: waybar ended at its start (\$(tail -n 1 "$work/run/waybar.log")); started again" >>"$work/run/retries"
  done
) &
exec foot --app-id=taskmole-e2e-terminal --title=terminal sh "$work/terminal.sh" >"$work/run/foot.log" 2>&1
EOF2
chmod 644 "$work"/waybar.* && chmod 755 "$work/terminal.sh" "$work/start.sh"
: >"$work/run/typed"
chown "$user:" "$work/run/typed"

environment=(env -i PATH=/usr/bin:/bin HOME="$work/run" XDG_RUNTIME_DIR="$work/run"
  WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 LANG=C.UTF-8)
if [ "$compositor" = sway ]; then
  cat >"$work/config" <<EOF2
output HEADLESS-1 mode 1024x768 position 0 0
output * bg #3a6ea5 solid_color
xwayland disable
default_border normal
focus_follows_mouse no
exec $work/start.sh
EOF2
  chmod 644 "$work/config"
  setpriv --reuid="$user" --regid="$user" --init-groups \
    "${environment[@]}" sway -c "$work/config" >"$work/compositor.log" 2>&1 &
else
  cat >"$work/phoc.ini" <<'EOF2'
[core]
xwayland=false
[output:HEADLESS-1]
mode=1024x768
EOF2
  chmod 644 "$work/phoc.ini"
  setpriv --reuid="$user" --regid="$user" --init-groups \
    "${environment[@]}" GSETTINGS_BACKEND=memory \
    phoc -C "$work/phoc.ini" -E "$work/start.sh" >"$work/compositor.log" 2>&1 &
fi
pid=$!

fail() {
  cat "$work/compositor.log" "$work/run/waybar.log" "$work/run/foot.log" 2>/dev/null || true
  echo "on_wlroots.sh: $1" >&2
  exit 1
}
socket=
for _ in $(seq 300); do
  socket="$(find "$work/run" -maxdepth 1 -type s -name 'wayland-*' | head -n1)"
  [ -n "$socket" ] && break
  kill -0 "$pid" 2>/dev/null || fail "$compositor ended at its start"
  sleep 0.1
done
[ -n "$socket" ] || fail "$compositor has no Wayland socket"
export WAYLAND_DISPLAY="$socket"
export XDG_RUNTIME_DIR="$work/root-run"
if [ "$compositor" = sway ]; then
  SWAYSOCK="$(find "$work/run" -maxdepth 1 -type s -name 'sway-ipc.*' | head -n1)"
  export SWAYSOCK
fi
# Ready once the terminal holds the keyboard and the bar is drawn where it must be.
row=$((768 - height / 2))
[ "$bar" = top ] && row=$((height / 2))
ready=
for _ in $(seq 300); do
  if "$tools/taskmole_toplevels" 2>/dev/null | grep -q '^active	taskmole-e2e-terminal	' &&
    [ "$(grim -t ppm -g "1000,$row 1x1" - 2>/dev/null | tail -c 3 | od -An -tx1 | tr -d ' \n')" = 202020 ]; then
    ready=1
    break
  fi
  kill -0 "$pid" 2>/dev/null || fail "$compositor ended"
  sleep 0.1
done
[ -n "$ready" ] || fail "the terminal never had the keyboard, or the bar never showed"
# The pointer at rest clear of the game (tests/e2e/wayland_desktop.h: kPark): the compositor
# draws it into its pictures.
if [ "$compositor" = sway ]; then
  swaymsg seat seat0 cursor set 1000 384 >/dev/null
else
  "$tools/taskmole_virtual_pointer" 1024 768 move 1000 384
fi
touch "$work/run/ready"
[ -e "$work/run/retries" ] && cat "$work/run/retries"
# The first key of a keyboard a client sees may come before its keymap and be lost: a modifier,
# which types nothing, is that key.
printf 'keydown Shift_L\nkeyup Shift_L\n' | socat - "UNIX-CONNECT:$work/run/keys.sock" >/dev/null
export E2E_DESKTOP="$desktop" E2E_BAR="$bar" E2E_BAR_HEIGHT="$height"
export E2E_TERMINAL_INPUT="$work/run/typed" E2E_TOOLS="$tools"
export E2E_WAYLAND_SCREEN=1 E2E_INPUT_SOCKET="$work/run/keys.sock"
"$@"
