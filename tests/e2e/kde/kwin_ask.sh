#!/usr/bin/env bash
# Asks the KDE session's KWin (tests/e2e/on_kde.sh) what only it knows, through a script loaded
# over D-Bus whose print() lines land in KWin's log, each marked with this call's own token:
#   tablist    the windows KWin shows in Alt-Tab, the task list or the pager (normal windows
#              and dialogs that do not skip all three), PID<TAB>TITLE one a line
#   focus      PID<TAB>TITLE of the window with the keyboard (workspace.activeClient), or an
#              empty line for none
#   overview   the windows KWin's overview (Meta+W) shows of the desktop in view: its normal
#              windows and dialogs, skip states or not; KRunner's window list is the normal ones
#   pinned     the managed windows on one virtual desktop only, not on every one
#   desktop N  switches to virtual desktop N; then, and with no N, the one in view
#   app-point  X Y, the middle of the Wayland app's window (titled taskmole-foot)
#   unfocus    the keyboard on no window, as when the focused one closes
#   kwin_ask.sh WORK QUERY [N]
set -euo pipefail
work="$1"
query="$2"
number="${3:-0}"
case "$number" in *[!0-9]*) echo "kwin_ask.sh: no desktop number: $number" >&2; exit 2 ;; esac
token="ask-$$-$RANDOM"
case "$query" in
  tablist) body='var all = workspace.clientList();
for (var i = 0; i < all.length; ++i) {
  var c = all[i];
  if ((c.normalWindow || c.dialog) && !c.desktopWindow && !c.dock &&
      (!c.skipSwitcher || !c.skipTaskbar || !c.skipPager)) say(c.pid + "\t" + c.caption);
}' ;;
  overview) body='var all = workspace.clientList();
for (var i = 0; i < all.length; ++i) {
  var c = all[i];
  if ((c.normalWindow || c.dialog) && (c.onAllDesktops || c.desktop == workspace.currentDesktop))
    say(c.pid + "\t" + c.caption);
}' ;;
  pinned) body='var all = workspace.clientList();
for (var i = 0; i < all.length; ++i)
  if (!all[i].onAllDesktops) say(all[i].pid + "\t" + all[i].caption);' ;;
  desktop) body="if ($number > 0) workspace.currentDesktop = $number;
say(workspace.currentDesktop);" ;;
  focus) body='var c = workspace.activeClient;
say(c ? c.pid + "\t" + c.caption : "");' ;;
  app-point) body='var all = workspace.clientList();
for (var i = 0; i < all.length; ++i) {
  var g = all[i].frameGeometry;
  if (all[i].caption == "taskmole-foot")
    say(Math.round(g.x + g.width / 2) + " " + Math.round(g.y + g.height / 2));
}' ;;
  unfocus) body='workspace.activeClient = null;' ;;
  *) echo "kwin_ask.sh: unknown query $query" >&2; exit 2 ;;
esac
script="$work/io/$token.js"
printf 'function say(line) { print("%s|" + line); }\n%s\nprint("%s|end");\n' \
  "$token" "$body" "$token" >"$script"
chmod 644 "$script"
trap 'rm -f "$script"' EXIT
# KWin answers only its own user on the session bus.
as_user() {
  setpriv --reuid=taskmole-kde --regid=taskmole-kde --init-groups \
    env -i DBUS_SESSION_BUS_ADDRESS="unix:path=$work/run/bus" \
    dbus-send --session --reply-timeout=10000 --print-reply --dest=org.kde.KWin "$@"
}
id="$(as_user /Scripting org.kde.kwin.Scripting.loadScript "string:$script" "string:$token" |
  awk '$1 == "int32" { print $2 }')"
[ -n "$id" ] || { echo "kwin_ask.sh: KWin did not load the script" >&2; exit 1; }
as_user "/$id" org.kde.kwin.Script.run >/dev/null
# The script runs in KWin's own loop: its last line says it has printed all. A loaded machine
# may hold KWin up for seconds.
until grep -qaF "js: $token|end" "$work/kwin.log" || [ "$SECONDS" -ge 30 ]; do
  sleep 0.01
done
as_user /Scripting org.kde.kwin.Scripting.unloadScript "string:$token" >/dev/null || true
grep -qaF "js: $token|end" "$work/kwin.log" || { echo "kwin_ask.sh: no answer" >&2; exit 1; }
awk -v p="js: $token|" 'index($0, p) == 1 && $0 != p "end" { print substr($0, length(p) + 1) }' \
  "$work/kwin.log"
