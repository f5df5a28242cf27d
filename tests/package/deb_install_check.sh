#!/usr/bin/env bash
# Installs the Debian package as a player's apt does, plays the installed /usr/games/taskmole on
# a private Xvfb as a user made for the test (who, unlike root, may not write /usr/games), then
# removes and purges the package: nothing of it may be left but the player's scores.
# The machine is shared: one run at a time (a lock in /tmp), and a run killed half-way is
# undone by the next.
# The front ends' programs, which the command starts, are installed beside it.
#   deb_install_check.sh DEB PROGRAM E2E_BINARY SHOTS_DIR [PROGRAM...]   (the programs beside it)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=common.sh
. "$here/common.sh"
deb="$(realpath "$1")"
e2e="$3"
shots="$4"
front_ends=()
for p in "${@:5}"; do front_ends+=("/usr/games/$(basename "$p")"); done
[ "$(id -u)" = 0 ] || { echo "skipped: installing a package takes root"; exit 77; }
package_ready "$deb" "$2" "cmake --build --preset linux --target package" "${@:5}"

player=taskmole-player
state=/tmp/taskmole-deb-install.state  # the folder of the run that holds the package and user
exec 9>/tmp/taskmole-deb-install.lock
flock 9
# apt waits for another apt or dpkg (dpkg alone would give up at once).
apt=(env DEBIAN_FRONTEND=noninteractive apt-get -y -q -o DPkg::Lock::Timeout=1200)

status_of() { dpkg-query -W -f='${db:Status-Status}' taskmole 2>/dev/null || echo not-installed; }
undo() {
  [ -f "$state" ] || return 0
  [ "$(status_of)" = not-installed ] || "${apt[@]}" purge taskmole 9>&- >/dev/null
  ! id "$player" >/dev/null 2>&1 || userdel --force --remove "$player" 2>/dev/null
  rm -rf "$(cat "$state")" "/tmp/runtime-$player"  # Qt's runtime folder for the player, too
  rm -f "$state"
}
undo
[ "$(status_of)" = not-installed ] ||
  fail "taskmole is installed on this machine already; remove it first (apt purge taskmole)"
! id "$player" >/dev/null 2>&1 || fail "a user $player exists already; the test makes its own"

work="$(mktemp -d /tmp/taskmole-deb-XXXXXX)"
chmod 755 "$work"
echo "$work" >"$state"
trap undo EXIT
home="$work/home"
# What it depends on is here already: apt installs the package and nothing else, from nowhere.
others="$(apt-get -s install "$deb" 2>/dev/null | awk '$1 == "Inst" && $2 != "taskmole" { print $2 }')"
[ -z "$others" ] || fail "missing what the package depends on: $(tr "\n" " " <<<"$others")"

useradd --create-home --home-dir "$home" --user-group --shell /bin/sh "$player"
as_player() { setpriv --reuid="$player" --regid="$player" --init-groups "$@"; }

"${apt[@]}" install "$deb" 9>&- >"$work/install.log" 2>&1 || {
  cat "$work/install.log"
  fail "apt could not install $deb"
}
[ "$(status_of)" = installed ] || fail "the package is $(status_of)"
mapfile -t owned < <(dpkg -L taskmole)
for f in /usr/games/taskmole "${front_ends[@]}" /usr/share/applications/taskmole.desktop \
  /usr/share/icons/hicolor/32x32/apps/taskmole.png /usr/share/doc/taskmole/copyright; do
  [ -f "$f" ] || fail "$f is not installed"
done
for f in /usr/games/taskmole "${front_ends[@]}"; do
  as_player test -x "$f" || fail "the player cannot run $f"
done
! as_player test -w /usr/games || fail "the player may write /usr/games: the test would prove nothing"
# The menu entry starts plain "taskmole": a login's PATH must find the installed one.
[ "$(as_player env -i HOME="$home" sh -lc 'command -v taskmole')" = /usr/games/taskmole ] ||
  fail "a login's PATH does not lead to /usr/games/taskmole"

scores="$home/.local/share/taskmole/taskmole.ini"
"$here/../e2e/on_xvfb.sh" --shots "$shots" -- env TASKMOLE_INSTALLED=/usr/games/taskmole \
  TASKMOLE_PLAYER="$player" TASKMOLE_SCORES="$scores" "$e2e" --gtest_filter='Installed.*' 9>&-
[ "$(stat -c %U "$scores")" = "$player" ] || fail "the scores are not the player's"
[ ! -e /usr/games/taskmole.ini ] || fail "a table was written beside the installed program"
kept="$(sha256sum "$scores")"

# What dpkg put there goes; folders others share stay.
gone() {
  for f in "${owned[@]}"; do
    if [ -e "$f" ] && [ ! -d "$f" ]; then fail "$1 leaves $f"; fi
  done
  [ ! -e /usr/share/doc/taskmole ] || fail "$1 leaves /usr/share/doc/taskmole"
}
"${apt[@]}" remove taskmole 9>&- >"$work/remove.log" 2>&1 || {
  cat "$work/remove.log"
  fail "apt could not remove taskmole"
}
gone "removing"
# With no configuration files the removal leaves nothing to purge; with some, purge them.
if [ "$(status_of)" = config-files ]; then
  "${apt[@]}" purge taskmole 9>&- >"$work/purge.log" 2>&1 || {
    cat "$work/purge.log"
    fail "apt could not purge taskmole"
  }
  gone "purging"
fi
[ "$(status_of)" = not-installed ] || fail "removed and purged, the package is $(status_of)"
! ls /var/lib/dpkg/info/taskmole.* >/dev/null 2>&1 || fail "dpkg still keeps taskmole's lists"
[ "$(sha256sum "$scores")" = "$kept" ] || fail "the player's scores changed on removal"
echo "installed, played as $player (scores in ~/.local/share/taskmole), removed, purged: only the scores stay"
