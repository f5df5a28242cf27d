#!/usr/bin/env bash
# Runs a command on a private headless sway of 1024 x 768 without XWayland, as the benchmark's
# Wayland row needs: no X display at all, so the native build must play on the layer shell.
# Sway will not run as root: it runs as the tests' sway user (tests/e2e/on_sway.sh's). The
# command gets WAYLAND_DISPLAY (the compositor's socket, by its path) and no DISPLAY.
#   bench/on_wayland.sh -- command...
set -euo pipefail
# shellcheck source=../tests/e2e/session_user.sh
. "$(dirname "$0")/../tests/e2e/session_user.sh"
user=taskmole-sway
[ "${1:-}" = -- ] && shift
[ "$(id -u)" = 0 ] || { echo "on_wayland.sh runs as root: it starts sway as a user of its own" >&2; exit 1; }
need on_wayland.sh sway wtype
session_user "$user"

compositor_folder taskmole-wayland "$user"

cat >"$work/config" <<CONFIG
output HEADLESS-1 mode 1024x768 position 0 0
output * bg #3a6ea5 solid_color
xwayland disable
focus_follows_mouse no
exec sh -c 'echo ready >$work/run/ready.new && mv $work/run/ready.new $work/run/ready'
CONFIG
chmod 644 "$work/config"
setpriv --reuid="$user" --regid="$user" --init-groups \
  env -i PATH=/usr/bin:/bin HOME="$work/run" XDG_RUNTIME_DIR="$work/run" \
  WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
  sway -c "$work/config" >"$work/sway.log" 2>&1 &
pid=$!
for _ in $(seq 300); do [ -s "$work/run/ready" ] && break; sleep 0.1; done
[ -s "$work/run/ready" ] || { cat "$work/sway.log"; echo "sway did not start" >&2; exit 1; }
socket="$(find "$work/run" -maxdepth 1 -type s -name 'wayland-*' | head -n1)"
[ -n "$socket" ] || { cat "$work/sway.log"; echo "sway has no Wayland socket" >&2; exit 1; }
unset DISPLAY
export WAYLAND_DISPLAY="$socket"
export XDG_RUNTIME_DIR="$work/root-run"
export GDK_BACKEND=wayland
"$@"
