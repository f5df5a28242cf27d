#!/usr/bin/env bash
# shellcheck disable=SC2317  # its functions run from the trap and from wait_for
# Runs a command on a private headless KDE Plasma session of 1024 x 768: kwin_wayland with
# XWayland on an X display of the run's own (from :300 up), plasmashell for the bottom panel, a
# session bus and a stand-in system bus of its own, all as a user of the tests' own (made here
# when missing). A Wayland terminal holds the keyboard when the command starts.
# The command gets DISPLAY (XWayland, which lets root in), E2E_WAYLAND_SCREEN, and the session's
# ways in (tests/e2e/session_shell.h):
#   E2E_INPUT_SOCKET   keys and clicks through KWin's own fake input device
#   E2E_GRAB           pictures through KWin's screenshot interface, from a server that stays
#   E2E_SHELL_TABLIST, E2E_SHELL_FOCUS, E2E_APP_POINT   KWin's view, read by KWin scripts
#   E2E_SHELL_UNFOCUS  takes the keyboard from every window
#   E2E_SHELL_OVERVIEW, E2E_SHELL_PINNED   what the overview shows, what is on one desktop only
#   E2E_SHELL_DESKTOP [N]  switches to virtual desktop N (of two), says the one in view
#   E2E_APP_INPUT      what the terminal got typed
# With WINEPREFIX set, the command's Wine programs run on a copy of that prefix, with a Wine
# server of the run's own, ended with the session.
# TOOLS is the folder of the built test tools taskmole_fake_input, taskmole_kwin_grab and
# taskmole_x_display.
# With --never-focus a KWin rule keeps the keyboard from every window of the game, as a player's
# window rule can, and the command gets E2E_NEVER_FOCUS; --extreme-guard does it by a rule of
# focus stealing prevention at Extreme, which refuses every activation the game asks for.
# With --native the command is the native Wayland suite's (tests/e2e/native_e2e.cpp): it gets
# E2E_DESKTOP=kde, E2E_GAME_WAYLAND_DISPLAY (KWin's socket, by its path, for the game) and
# E2E_FREE_BOTTOM (the bottom line of the work area the panel leaves).
#   on_kde.sh --tools TOOLS [--shots DIR] [--never-focus | --extreme-guard] [--native] -- command...
set -euo pipefail
# shellcheck source=tests/e2e/session_user.sh
. "$(dirname "$0")/session_user.sh"
here="$(cd "$(dirname "$0")" && pwd)"
user=taskmole-kde
tools=
never_focus=
native=
while [ $# -gt 0 ]; do
  case "$1" in
    --shots) export E2E_SHOTS="$2"; shift 2 ;;
    --tools) tools="$2"; shift 2 ;;
    --never-focus) never_focus=acceptfocus; shift ;;
    --extreme-guard) never_focus=fsplevel; shift ;;
    --native) native=1; shift ;;
    --) shift; break ;;
    *) break ;;
  esac
done
[ "$(id -u)" = 0 ] || { echo "on_kde.sh runs as root: it starts KWin as a user of its own" >&2; exit 1; }
# The session and the command ahead of the machine's other work, as a desktop puts its player's
# session ahead of background jobs: a round's keys pass the compositor and XWayland in time. At
# a load of 60 on 15 cores they were held up for a mole's whole rise, and perfect rounds failed.
renice -n -10 -p $$ >/dev/null
need on_kde.sh kwin_wayland plasmashell gnome-terminal dbus-daemon dbus-send xhost xprop setpriv socat
kamd=/usr/lib/x86_64-linux-gnu/libexec/kactivitymanagerd
[ -x "$kamd" ] || kamd="$(command -v kactivitymanagerd || true)"
[ -x "$kamd" ] || { echo "on_kde.sh needs kactivitymanagerd" >&2; exit 1; }
for tool in taskmole_fake_input taskmole_kwin_grab taskmole_x_display; do
  [ -x "$tools/$tool" ] || { echo "on_kde.sh: no $tool in '$tools' (--tools)" >&2; exit 1; }
done
session_user "$user"

work="$(mktemp -d /tmp/taskmole-kde-XXXXXX)"
chmod 755 "$work"
mkdir -p "$work/run" "$work/home/.config" "$work/home/.local/share/applications" "$work/io" \
  "$work/bin" "$work/root-run"
chmod 700 "$work/run" "$work/root-run"
# The Windows build runs on a copy of the prefix with a Wine server of its own: a Wine server
# stays tied to the X server its first program ran on.
if [ -n "${WINEPREFIX:-}" ]; then
  cp -a "$WINEPREFIX" "$work/wine-prefix"
  export WINEPREFIX="$work/wine-prefix"
fi
# Copies: kwin_wayland's file capabilities stop it in a sandbox, and a copy has none; KWin lets
# the tools in by their paths, which the desktop files name.
cp /usr/bin/kwin_wayland "$tools"/taskmole_fake_input "$tools"/taskmole_kwin_grab \
  "$tools"/taskmole_x_display "$work/bin/"
cat >"$work/home/.local/share/applications/taskmole-fake-input.desktop" <<DESKTOP
[Desktop Entry]
Type=Application
Name=taskmole test input
Exec=$work/bin/taskmole_fake_input
NoDisplay=true
X-KDE-Wayland-Interfaces=org_kde_kwin_fake_input
DESKTOP
cat >"$work/home/.local/share/applications/taskmole-kwin-grab.desktop" <<DESKTOP
[Desktop Entry]
Type=Application
Name=taskmole test grab
Exec=$work/bin/taskmole_kwin_grab
NoDisplay=true
X-KDE-DBUS-Restricted-Interfaces=org.kde.KWin.ScreenShot2
DESKTOP
# Num Lock on, as the keypad digits need; no animations, which only slow the tests' pictures.
printf '[Keyboard]\nNumLock=0\nKeyRepeat=repeat\nRepeatRate=25\nRepeatDelay=600\n' >"$work/home/.config/kcminputrc"
printf '[KDE]\nAnimationDurationFactor=0\n' >"$work/home/.config/kdeglobals"
# Two virtual desktops, for the tests that switch to the second.
printf '[Desktops]\nNumber=2\nRows=1\n' >"$work/home/.config/kwinrc"
# Plasma's own theme but for the panel's shadow, which would darken the rows above the bottom
# line where the game stands: the tests tell the game's pixels from the desktop's colour.
theme="$work/home/.local/share/plasma/desktoptheme/taskmole-flat"
for variant in "" opaque/ translucent/; do
  mkdir -p "$theme/${variant}widgets"
  zcat "/usr/share/plasma/desktoptheme/default/${variant}widgets/panel-background.svgz" |
    sed 's/id="shadow-/id="unused-shadow-/g' >"$theme/${variant}widgets/panel-background.svg"
done
printf '{ "KPlugin": { "Id": "taskmole-flat", "Name": "taskmole tests" }, "X-Plasma-API": "5.0" }\n' \
  >"$theme/metadata.json"
printf '[Theme]\nname=taskmole-flat\n' >"$work/home/.config/plasmarc"
if [ -n "$never_focus" ]; then
  # Matched by a part of the class, which Qt capitalises ("Taskmole") and KWin may lower.
  if [ "$never_focus" = acceptfocus ]; then
    rule='acceptfocus=false'
  else
    rule='fsplevel=4'  # Extreme
  fi
  cat >"$work/home/.config/kwinrulesrc" <<RULES
[General]
count=1
rules=1

[1]
Description=taskmole never focused
wmclass=askmole
wmclassmatch=2
$rule
${never_focus}rule=2
RULES
  export E2E_NEVER_FOCUS=1
fi
chown -R "$user:" "$work/run" "$work/home" "$work/io"

kwin=
cleanup() {
  set +e
  # The run's own Wine server, tied to this session's XWayland.
  if [ -n "${WINEPREFIX:-}" ]; then wineserver -k 2>/dev/null; fi
  # Everything of this run: what it started, and what its buses started for it, all of which
  # have this run's folder in their environment.
  local pids=() p
  for p in $(pgrep -u "$user" 2>/dev/null); do
    grep -qaF "XDG_RUNTIME_DIR=$work/run" "/proc/$p/environ" 2>/dev/null && pids+=("$p")
  done
  [ ${#pids[@]} -gt 0 ] && kill "${pids[@]}" 2>/dev/null
  for _ in $(seq 100); do
    local left=()
    for p in "${pids[@]}"; do kill -0 "$p" 2>/dev/null && left+=("$p"); done
    [ ${#left[@]} -eq 0 ] && break
    sleep 0.05
  done
  for p in "${pids[@]}"; do kill -0 "$p" 2>/dev/null && kill -KILL "$p" 2>/dev/null; done
  [ -n "$kwin" ] && wait "$kwin" 2>/dev/null
  # A file system that a service mounted in the run's folder goes with it.
  awk -v w="$work/" 'index($2, w) == 1 { print $2 }' /proc/mounts | xargs -r -n1 umount -l
  # The display's lock and socket, if they are still this run's kwin's.
  if [ -n "${display:-}" ] && [ "$(tr -d ' \n' <"/tmp/.X$display-lock" 2>/dev/null)" = "$kwin" ]; then
    rm -f "/tmp/.X11-unix/X$display" "/tmp/.X$display-lock"
  fi
  rm -rf "$work"
}
trap cleanup EXIT
# Stopped from outside (a test's time limit), it still ends everything it started.
trap 'exit 143' TERM
trap 'exit 130' INT
trap 'exit 129' HUP
fail() {
  echo "on_kde.sh: $1" >&2
  for log in "$work"/*.log; do echo "== $log" >&2; grep -av "^js: ask-" "$log" | tail -n 15 >&2; done
  exit 1
}

# A command as the session's user, in the session's environment: run "${as_user[@]}" COMMAND.
# The terminal, started by the session bus, gets the same: no GIO volume daemon, portals or
# accessibility bus, which would mount file systems in the run's folder.
as_user=(setpriv --reuid="$user" --regid="$user" --init-groups
  env -i PATH=/usr/bin:/bin HOME="$work/home" XDG_RUNTIME_DIR="$work/run" LANG=C.UTF-8
  DBUS_SESSION_BUS_ADDRESS="unix:path=$work/run/bus"
  DBUS_SYSTEM_BUS_ADDRESS="unix:path=$work/run/system_bus"
  GIO_USE_VFS=local GTK_USE_PORTAL=0 NO_AT_BRIDGE=1)
# Until the bus answers.
has_name() {
  "${as_user[@]}" dbus-send --session --reply-timeout=5000 --print-reply --dest=org.freedesktop.DBus \
    /org/freedesktop/DBus org.freedesktop.DBus.NameHasOwner "string:$1" 2>/dev/null |
    grep -q 'boolean true'
}
# Polls CHECK every 50 ms, for at most SECONDS.
wait_for() {
  local seconds="$1"
  shift
  for _ in $(seq $((seconds * 20))); do
    "$@" && return 0
    sleep 0.05
  done
  "$@"
}

# The session bus, and a second one standing in for the system bus, which none runs here;
# each is listening when dbus-daemon --fork returns.
"${as_user[@]}" dbus-daemon --session --address="unix:path=$work/run/bus" --fork --print-pid >/dev/null
"${as_user[@]}" dbus-daemon --session --address="unix:path=$work/run/system_bus" --fork \
  --print-pid >/dev/null

# KWin starts its last argument once XWayland is up: that lets root in and writes the display.
"${as_user[@]}" QT_LOGGING_RULES="kwin_scripting.debug=true" XDG_SESSION_TYPE=wayland \
  "$work/bin/taskmole_x_display" 300 "$work/run/xauthority" -- \
  "$work/bin/kwin_wayland" --virtual --xwayland --width 1024 --height 768 --socket wayland-0 \
  --no-lockscreen --no-global-shortcuts \
  "sh -c 'xhost +si:localuser:root >/dev/null && echo \"\$DISPLAY\" >$work/run/display.new && mv $work/run/display.new $work/run/display'" \
  >"$work/kwin.log" 2>&1 &
kwin=$!
ready() { [ -s "$work/run/display" ] || ! kill -0 "$kwin" 2>/dev/null; }
wait_for 60 ready || true
[ -s "$work/run/display" ] || fail "KWin did not start XWayland"
display="$(sed 's/^://' "$work/run/display")"
export DISPLAY=":$display"

# The fake input device, once its socket is there; it ends at once if KWin will not offer it.
"${as_user[@]}" WAYLAND_DISPLAY=wayland-0 "$work/bin/taskmole_fake_input" "$work/io/input.sock" \
  >"$work/fake-input.log" 2>&1 &
input=$!
input_ready() { [ -S "$work/io/input.sock" ] || ! kill -0 "$input" 2>/dev/null; }
wait_for 30 input_ready || true
[ -S "$work/io/input.sock" ] || fail "the fake input device did not start"

# Plasma: the activity manager first (plasmashell will not load without it), then the shell,
# whose panel is there once KWin cuts it off the work area.
plasma_env=(WAYLAND_DISPLAY=wayland-0 QT_QPA_PLATFORM=wayland XDG_SESSION_TYPE=wayland
  XDG_CURRENT_DESKTOP=KDE KDE_FULL_SESSION=true KDE_SESSION_VERSION=5 DISPLAY=":$display")
"${as_user[@]}" "${plasma_env[@]}" "$kamd" >"$work/kactivitymanagerd.log" 2>&1 &
wait_for 30 has_name org.kde.ActivityManager || fail "kactivitymanagerd did not start"
"${as_user[@]}" "${plasma_env[@]}" plasmashell --no-respawn >"$work/plasmashell.log" 2>&1 &
panel_up() {
  xprop -root _NET_WORKAREA 2>/dev/null |
    awk -F' = ' '/CARDINAL/ { split($2, v, ", "); exit !(v[4] > 0 && v[4] < 768) }'
}
wait_for 120 panel_up || fail "no panel: the work area is still the whole screen"
# The desktop in the tests' one colour, which tells a pixel the game did not draw.
wait_for 30 has_name org.kde.plasmashell || fail "plasmashell is not on the bus"
# (A shell still loading its panel may not answer for long: asked again, for a minute at most.)
colour_desktop() {
  "${as_user[@]}" dbus-send --session --reply-timeout=60000 --print-reply \
    --dest=org.kde.plasmashell /PlasmaShell org.kde.PlasmaShell.evaluateScript \
    "string:desktops().forEach(function (d) {
      d.wallpaperPlugin = 'org.kde.color';
      d.currentConfigGroup = ['Wallpaper', 'org.kde.color', 'General'];
      d.writeConfig('Color', '#3a6ea5');
      d.reloadConfig();
    });" >/dev/null 2>&1
}
colour_started=$SECONDS
until colour_desktop; do
  [ $((SECONDS - colour_started)) -lt 60 ] || fail "plasmashell did not take the desktop's colour"
done
# Pictures from a server that stays, as the user KWin lets in by its desktop file.
"${as_user[@]}" "$work/bin/taskmole_kwin_grab" --serve "$work/io/grab.sock" >"$work/grab.log" 2>&1 &
grab=$!
grab_ready() { [ -S "$work/io/grab.sock" ] || ! kill -0 "$grab" 2>/dev/null; }
wait_for 30 grab_ready || true
[ -S "$work/io/grab.sock" ] || fail "the picture server did not start"
export E2E_GRAB="$here/kde/grab.sh $work/io/grab.sock"
desktop_coloured() { [ "$($E2E_GRAB 512 300 1 1 2>/dev/null | tail -c 3 | od -An -tx1 | tr -d ' ')" = 3a6ea5 ]; }
wait_for 60 desktop_coloured || fail "the desktop does not show its colour"

# The Wayland app, with the keyboard: all that is typed into it lands in a file. A GTK terminal:
# foot 1.13 divides by the screen's size in millimetres, which KWin's virtual output gives as
# -1, and ends at its start. Titled as the Session suite knows the app, small, so that it is
# clear of the game's windows.
export E2E_APP_INPUT="$work/io/app-input"
"${as_user[@]}" "${plasma_env[@]}" GDK_BACKEND=wayland gnome-terminal --title=taskmole-foot --geometry=40x10 -- \
  sh -c "stty raw -echo; exec cat >$E2E_APP_INPUT" >"$work/terminal.log" 2>&1
export E2E_SHELL_TABLIST="$here/kde/kwin_ask.sh $work tablist"
export E2E_SHELL_FOCUS="$here/kde/kwin_ask.sh $work focus"
export E2E_APP_POINT="$here/kde/kwin_ask.sh $work app-point"
export E2E_SHELL_UNFOCUS="$here/kde/kwin_ask.sh $work unfocus"
export E2E_SHELL_OVERVIEW="$here/kde/kwin_ask.sh $work overview"
export E2E_SHELL_PINNED="$here/kde/kwin_ask.sh $work pinned"
export E2E_SHELL_DESKTOP="$here/kde/kwin_ask.sh $work desktop"
app_focused() { $E2E_SHELL_FOCUS 2>/dev/null | grep -q "	taskmole-foot$"; }
wait_for 30 app_focused || fail "the terminal does not have the keyboard"

export E2E_INPUT_SOCKET="$work/io/input.sock"
export XDG_RUNTIME_DIR="$work/root-run"
export E2E_WAYLAND_SCREEN=1
if [ -n "$native" ]; then
  export E2E_DESKTOP=kde E2E_GAME_WAYLAND_DISPLAY="$work/run/wayland-0"
  E2E_FREE_BOTTOM="$(xprop -root _NET_WORKAREA |
    awk -F' = ' '/CARDINAL/ { split($2, v, ", "); print v[2] + v[4]; exit }')"
  export E2E_FREE_BOTTOM
fi
status=0
"$@" || status=$?
if [ "$status" != 0 ]; then
  for log in "$work"/kwin.log "$work"/plasmashell.log "$work"/fake-input.log; do
    echo "== $log (last lines)"
    grep -av "^js: ask-" "$log" | tail -n 30
  done
fi
exit "$status"
