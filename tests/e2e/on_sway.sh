#!/usr/bin/env bash
# Runs a command on a private headless sway of 1024 x 768 with XWayland: the game's windows go
# through XWayland, the compositor draws them. Sway will not run as root, so it runs as a user
# of the tests' own (made here when missing). The command gets DISPLAY (XWayland, which lets
# root in), WAYLAND_DISPLAY (the compositor's socket, by its path, for grim and wtype) and
# E2E_WAYLAND_SCREEN, which makes the harness read the screen with grim; and
# TASKMOLE_FRONT_END=x11 unless it is set, so that the game plays through XWayland.
# With --xtest-keys the harness types through XTEST into XWayland instead of wtype: XWayland
# hands such keys to its X clients whatever the compositor's focus, so they prove nothing of it.
#   on_sway.sh [--xtest-keys] [--shots DIR] -- command...
# Sway, XWayland, the command and the game run in a mount and network namespace of their own:
# /tmp (XWayland's lock files and /tmp/.X11-unix) and the abstract sockets are private, so X
# servers elsewhere on the machine can take no display number from this XWayland, nor it theirs.
set -euo pipefail
if [ -z "${E2E_OWN_NAMESPACE:-}" ]; then
  [ "$(id -u)" = 0 ] || { echo "on_sway.sh runs as root: it starts sway as a user of its own" >&2; exit 1; }
  E2E_OWN_NAMESPACE=1 exec unshare --mount --net --propagation private "$0" "$@"
fi
# shellcheck source=tests/e2e/session_user.sh
. "$(dirname "$0")/session_user.sh"
user=taskmole-sway
keys=wayland
while [ $# -gt 0 ]; do
  case "$1" in
    --shots) export E2E_SHOTS="$2"; shift 2 ;;
    --xtest-keys) keys=xtest; shift ;;
    --) shift; break ;;
    *) break ;;
  esac
done
need on_sway.sh sway Xwayland grim wtype xhost xmodmap
session_user "$user"
mount -t tmpfs -o mode=1777 taskmole-sway-tmp /tmp

compositor_folder taskmole-sway "$user"

cat >"$work/config" <<EOF
output HEADLESS-1 mode 1024x768 position 0 0
output * bg #3a6ea5 solid_color
xwayland force
default_border normal
focus_follows_mouse no
exec sh -c 'xhost +si:localuser:root >/dev/null && echo "\$DISPLAY" >$work/run/display.new && mv $work/run/display.new $work/run/display'
EOF
chmod 644 "$work/config"
setpriv --reuid="$user" --regid="$user" --init-groups \
  env -i PATH=/usr/bin:/bin HOME="$work/run" XDG_RUNTIME_DIR="$work/run" \
  WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
  sway -c "$work/config" >"$work/sway.log" 2>&1 &
pid=$!
# XWayland is up, and lets root in, once sway's first command has written its display.
for _ in $(seq 300); do [ -s "$work/run/display" ] && break; sleep 0.1; done
[ -s "$work/run/display" ] || { cat "$work/sway.log"; echo "sway did not start" >&2; exit 1; }
socket="$(find "$work/run" -maxdepth 1 -type s -name 'wayland-*' | head -n1)"
[ -n "$socket" ] || { cat "$work/sway.log"; echo "sway has no Wayland socket" >&2; exit 1; }
DISPLAY="$(cat "$work/run/display")"
export DISPLAY
export WAYLAND_DISPLAY="$socket"
export XDG_RUNTIME_DIR="$work/root-run"
export E2E_WAYLAND_SCREEN=1
export TASKMOLE_FRONT_END="${TASKMOLE_FRONT_END:-x11}"
[ "$keys" = wayland ] && export E2E_WAYLAND_KEYS=1
# wtype uploads a keyboard map of its own, its keys numbered in the order it is given them.
# Given XWayland's first map key by key (a private character for a code with none), it uploads
# a map with the same key codes, so the codes a program looked up at its start stay right.
E2E_WTYPE_KEYS="$(xmodmap -pke | awk '$1 == "keycode" && $2 >= 9 && $2 <= 135 {
  printf "%s ", ($4 == "" || $4 == "NoSymbol") ? sprintf("UE%03d", $2) : $4 }')"
export E2E_WTYPE_KEYS
"$@"
