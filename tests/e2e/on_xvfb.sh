#!/usr/bin/env bash
# Runs a command on a private Xvfb of 1024 x 768 (or --screen's size): bare (no window manager),
# under Openbox with a tint2 panel along the bottom, or under xfwm4 with an xfce4-panel along the
# bottom. --cinnamon: Cinnamon (muffin and its panel); --kde: KDE Plasma on X11 (kwin_x11 and
# plasmashell); --mate: MATE (marco and mate-panel); each with a session bus of its own, and E2E_DESKTOP naming it for the tests,
# which ask the desktop itself what its task list and Alt-Tab show (KWin answers a script in
# its log, E2E_DESKTOP_LOG). --dpi sets Xft.dpi in the X resources, as a desktop at a scale of 2 (192) does.
# --logpixels sets the density the Windows build sees under Wine (HKCU\Control Panel\Desktop,
# LogPixels, in the run's copy of the prefix), as a display at 150 % (144) or 200 % (192) does.
# --monitors splits a wider screen into two RandR monitors whose primary, 1024 x 768, lies away
# from the origin (E2E_PRIMARY says where, for the tests):
#   right   1280 x 1024 on the left, the primary on its right, their tops level;
#   lower   1280 x 800 on the left, the primary on its right, their bottoms level;
#   above   the primary on top, 1280 x 1024 below it, the primary 128 pixels in.
# Under Openbox the panel then stands on the primary only. --no-font-step: the run's copy of the
# Wine prefix lacks the fonts' settings that the README has a player apply.
#   on_xvfb.sh [--panel | --xfce | --cinnamon | --kde | --mate] [--screen WxH] [--dpi N] [--logpixels N]
#              [--monitors LAYOUT] [--shots DIR] [--no-font-step] --
#              command...
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
panel=0
xfce=0
desktop=
size=1024x768
dpi=
logpixels=
monitors=
font_step=1
while [ $# -gt 0 ]; do
  case "$1" in
    --panel) panel=1; shift ;;
    --xfce) xfce=1; shift ;;
    --cinnamon) desktop=cinnamon; shift ;;
    --kde) desktop=kde; shift ;;
    --mate) desktop=mate; shift ;;
    --screen) size="$2"; shift 2 ;;
    --dpi) dpi="$2"; shift 2 ;;
    --logpixels) logpixels="$2"; shift 2 ;;
    --monitors) monitors="$2"; shift 2 ;;
    --shots) export E2E_SHOTS="$2"; shift 2 ;;
    --no-font-step) font_step=0; shift ;;
    --) shift; break ;;
    *) break ;;
  esac
done

work="$(mktemp -d /tmp/taskmole-xvfb-XXXXXX)"
pids=()
# A Wine server outlives its programs, and stays tied to the X server they ran on: each run
# gets a copy of the prefix of its own, so that runs on other servers can go on side by side.
if [ -n "${WINEPREFIX:-}" ]; then
  cp -a "$WINEPREFIX" "$work/wine-prefix"
  export WINEPREFIX="$work/wine-prefix"
  if [ -n "$logpixels" ]; then
    env -u DISPLAY -u WAYLAND_DISPLAY wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels \
      /t REG_DWORD /d "$logpixels" /f >"$work/logpixels.log" 2>&1 ||
      { cat "$work/logpixels.log" >&2; exit 1; }
    wineserver -w
  fi
  if [ "$font_step" = 0 ]; then
    env -u DISPLAY -u WAYLAND_DISPLAY WINEDEBUG=-all \
      wine reg delete 'HKCU\Software\Wine\Fonts\Replacements' /f >/dev/null 2>&1
    wineserver -w
  fi
elif [ -n "$logpixels" ]; then
  echo "on_xvfb.sh: --logpixels needs WINEPREFIX" >&2
  exit 2
fi
stop_wine() { if [ -n "${WINEPREFIX:-}" ]; then wineserver -k 2>/dev/null || true; fi; }
cleanup() {
  stop_wine
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  # A window manager whose server went first can hang on its way out (xfwm4 has, deaf to
  # SIGTERM): what still runs after 5 s is killed, so the suite's end is not held up.
  local p alive
  for _ in $(seq 50); do
    alive=
    for p in "${pids[@]}"; do kill -0 "$p" 2>/dev/null && alive=1; done
    [ -z "$alive" ] && break
    sleep 0.1
  done
  for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  # What a desktop started on its own (xfconfd, through D-Bus) may still write into the folder
  # as it ends: a few tries, and a folder left behind in /tmp fails no test.
  for _ in 1 2 3 4 5; do
    rm -rf "$work" 2>/dev/null && break
    sleep 0.2
  done
  return 0
}
trap cleanup EXIT

case "$monitors" in
  "") ;;
  right) size=2304x1024 other=1280/339x1024/271+0+0 primary=1280,0,1024,768 ;;
  lower) size=2304x1024 other=1280/339x800/212+0+0 primary=1280,256,1024,768 ;;
  above) size=1280x1792 other=1280/339x1024/271+0+768 primary=128,0,1024,768 ;;
  *) echo "on_xvfb.sh: no monitor layout '$monitors'" >&2; exit 2 ;;
esac

# From :100 up: a compositor's XWayland looks for a free display only in :0 to :32 (wlroots),
# and many of these servers run side by side. The server's own lock file settles a race: the
# one that loses it ends at once, and the next number is tried.
xvfb=
for n in $(seq 100 999); do
  [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
  Xvfb ":$n" -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$work/display" \
    2>"$work/xvfb.log" &
  xvfb=$!
  for _ in $(seq 300); do
    [ -s "$work/display" ] && break
    kill -0 "$xvfb" 2>/dev/null || break
    sleep 0.1
  done
  [ -s "$work/display" ] && break
  kill "$xvfb" 2>/dev/null || true
  wait "$xvfb" 2>/dev/null || true
  xvfb=
done
[ -n "$xvfb" ] || { cat "$work/xvfb.log"; echo "Xvfb did not start" >&2; exit 1; }
pids+=("$xvfb")
DISPLAY=":$(head -n1 "$work/display")"
export DISPLAY
export XDG_RUNTIME_DIR="$work"
unset WAYLAND_DISPLAY
# A desktop colour, so that screenshots show what the game draws and what it leaves alone.
xsetroot -solid "#3a6ea5" 2>/dev/null || true
if [ -n "$dpi" ]; then
  echo "Xft.dpi: $dpi" | xrdb -merge
fi

tint2rc="$here/tint2rc"
if [ -n "$monitors" ]; then
  IFS=, read -r px py pw ph <<<"$primary"
  # The screen's own output goes to the primary, so that RandR lists only these two monitors.
  xrandr --setmonitor other "$other" none >/dev/null
  xrandr --setmonitor "*primary" "$pw/271x$ph/203+$px+$py" screen >/dev/null
  export E2E_PRIMARY="$px,$py,$((px + pw)),$((py + ph))"
  tint2rc="$work/tint2rc"
  # tint2 numbers the monitors from the left: the primary is the second in each layout.
  { cat "$here/tint2rc"; echo "panel_monitor = 2"; } >"$tint2rc"
fi

if [ "$panel" = 1 ]; then
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 300); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    sleep 0.1
  done
  tint2 -c "$tint2rc" >"$work/tint2.log" 2>&1 &
  pids+=($!)
  # The panel is up once the window manager has taken its strut off the work area.
  for _ in $(seq 300); do
    area="$(xprop -root _NET_WORKAREA 2>/dev/null | sed -n 's/.*= \(.*\)/\1/p' | cut -d, -f4)"
    [ -n "$area" ] && [ "${area// /}" -lt "${size#*x}" ] && break
    sleep 0.1
  done
fi

if [ "$xfce" = 1 ]; then
  # Xfce keeps its settings behind D-Bus: a session bus and a settings folder of the run's own
  # (the bus starts the settings daemon, with its environment); no accessibility bus.
  export XDG_CONFIG_HOME="$work/config" NO_AT_BRIDGE=1
  mkdir -p "$XDG_CONFIG_HOME/xfce4/xfconf/xfce-perchannel-xml"
  cp "$here/xfce4-panel.xml" "$here/xfwm4.xml" "$XDG_CONFIG_HOME/xfce4/xfconf/xfce-perchannel-xml/"
  eval "$(dbus-launch --sh-syntax)"
  pids+=("$DBUS_SESSION_BUS_PID")
  xfwm4 --sm-client-disable >"$work/xfwm4.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 300); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    sleep 0.1
  done
  xfce4-panel --disable-wm-check --sm-client-disable >"$work/xfce4-panel.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 300); do
    area="$(xprop -root _NET_WORKAREA 2>/dev/null | sed -n 's/.*= \(.*\)/\1/p' | cut -d, -f4)"
    [ -n "$area" ] && [ "${area// /}" -lt "${size#*x}" ] && break
    sleep 0.1
  done
fi

# The panel is up once the window manager has taken its strut off the work area.
wait_for_strut() {
  for _ in $(seq 600); do
    area="$(xprop -root _NET_WORKAREA 2>/dev/null | sed -n 's/.*= \(.*\)/\1/p' | cut -d, -f4)"
    [ -n "$area" ] && [ "${area// /}" -lt "${size#*x}" ] && return 0
    sleep 0.1
  done
  echo "on_xvfb.sh: no panel came up on $desktop" >&2
  return 1
}
if [ -n "$desktop" ]; then
  # Settings, caches and the session bus of the run's own; none kept between runs.
  export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"
  export NO_AT_BRIDGE=1 E2E_DESKTOP="$desktop"
  export E2E_DESKTOP_LOG="$work/$desktop.log"
  mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
  eval "$(dbus-launch --sh-syntax)"
  pids+=("$DBUS_SESSION_BUS_PID")
fi
# The desktop's own background in the colour the tests tell from the game's pixels.
wait_for_backdrop() {
  for _ in $(seq 300); do
    import -window root -depth 8 -crop 1x1+200+200 txt:- 2>/dev/null | grep -qi "#3A6EA5" &&
      return 0
    sleep 0.1
  done
  echo "on_xvfb.sh: $desktop shows no plain backdrop" >&2
  return 1
}
if [ "$desktop" = cinnamon ]; then
  gsettings set org.cinnamon startup-animation false
  gsettings set org.cinnamon.desktop.interface enable-animations false
  gsettings set org.cinnamon.desktop.background picture-options none
  gsettings set org.cinnamon.desktop.background color-shading-type solid
  gsettings set org.cinnamon.desktop.background primary-color "#3a6ea5"
  cinnamon --replace >"$E2E_DESKTOP_LOG" 2>&1 &
  pids+=($!)
  # Up once its shell answers on the bus.
  for _ in $(seq 600); do
    gdbus call --session --dest org.Cinnamon --object-path /org/Cinnamon \
      --method org.Cinnamon.Eval 1 2>/dev/null | grep -q true && break
    sleep 0.1
  done
  wait_for_strut
  wait_for_backdrop
fi
if [ "$desktop" = kde ]; then
  kwin_x11 --replace >"$E2E_DESKTOP_LOG" 2>&1 &
  pids+=($!)
  for _ in $(seq 600); do
    gdbus call --session --dest org.kde.KWin --object-path /Scripting \
      --method org.kde.kwin.Scripting.isScriptLoaded none >/dev/null 2>&1 && break
    sleep 0.1
  done
  plasmashell >"$work/plasmashell.log" 2>&1 &
  pids+=($!)
  wait_for_strut
  for _ in $(seq 100); do
    gdbus call --session --dest org.kde.plasmashell --object-path /PlasmaShell \
      --method org.kde.PlasmaShell.evaluateScript 'desktops().forEach(function (d) {
        d.wallpaperPlugin = "org.kde.color";
        d.currentConfigGroup = ["Wallpaper", "org.kde.color", "General"];
        d.writeConfig("Color", "58,110,165"); })' >/dev/null 2>&1 && break
    sleep 0.1
  done
  wait_for_backdrop
fi

if [ "$desktop" = mate ]; then
  marco --replace >"$E2E_DESKTOP_LOG" 2>&1 &
  pids+=($!)
  for _ in $(seq 600); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    sleep 0.1
  done
  mate-panel >"$work/mate-panel.log" 2>&1 &
  pids+=($!)
  wait_for_strut
fi

stop_wine
"$@"
