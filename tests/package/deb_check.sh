#!/usr/bin/env bash
# The Debian package as built, before anyone installs it: exactly its files, root's and
# readable by all, the command and each front end's program in /usr/games; the fields of a game's package; a Depends that
# names the package of every library the program loads and the fonts it draws with; a program
# built with the distribution's hardening; AppStream metadata that validates; and lintian, of
# which any tag, down to the pedantic and the informational, fails the test.
#   deb_check.sh DEB PROGRAM FRONT-END-PROGRAM...
set -euo pipefail
# shellcheck source=common.sh
. "$(dirname "$0")/common.sh"
deb="$1"
names=()
for p in "${@:2}"; do names+=("$(basename "$p")"); done
package_ready "$deb" "$2" "cmake --build --preset linux --target package" "${@:3}"

metainfo=./usr/share/metainfo/invalid.taskmole.taskmole.metainfo.xml
want="$(for name in "${names[@]}"; do echo "-rwxr-xr-x root/root ./usr/games/$name"; done)
-rw-r--r-- root/root ./usr/share/applications/taskmole.desktop
-rw-r--r-- root/root ./usr/share/doc/taskmole/changelog.gz
-rw-r--r-- root/root ./usr/share/doc/taskmole/copyright
$(for size in 128 16 22 24 256 32 48 64; do
  echo "-rw-r--r-- root/root ./usr/share/icons/hicolor/${size}x$size/apps/taskmole.png"
done)
$(for name in "${names[@]:1}"; do echo "lrwxrwxrwx root/root ./usr/share/man/man6/$name.6.gz"; done)
-rw-r--r-- root/root ./usr/share/man/man6/taskmole.6.gz
-rw-r--r-- root/root $metainfo"
want="$(sort -k3 <<<"$want")"
got="$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $1, $2, $6 }' | sort -k3)"
[ "$got" = "$want" ] || fail "files:"$'\n'"$got"$'\n'"instead of"$'\n'"$want"
dirs="$(dpkg-deb -c "$deb" | awk '$1 ~ /^d/ && ($1 != "drwxr-xr-x" || $2 != "root/root")')"
[ -z "$dirs" ] || fail "folders not root's 0755:"$'\n'"$dirs"
# Reproducible: every member of the package and every file in it has the one time of the
# sources, not the build's.
when="$(date -u -d "@$(source_date_epoch)" '+%Y-%m-%d %H:%M')"
times="$(TZ=UTC dpkg-deb -c "$deb" | awk '{ print $4, $5 }' | sort -u)"
[ "$times" = "$when" ] || fail "files' times:"$'\n'"$times"$'\n'"instead of $when"
members="$(TZ=UTC ar tv "$deb" | awk '{ print $4, $5, $6, $7 }' | sort -u)"
[ "$members" = "$(date -u -d "@$(source_date_epoch)" '+%b %e %H:%M %Y')" ] ||
  fail "the package's members' times: $members"

[ "$(dpkg-deb -f "$deb" Package Version Architecture | tr '\n' ' ')" = \
  "Package: taskmole Version: 1.0.0 Architecture: $(dpkg --print-architecture) " ] || fail "$(dpkg-deb -f "$deb")"
[ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "Section: $(dpkg-deb -f "$deb" Section), not games"
[[ "$(dpkg-deb -f "$deb" Homepage)" == https://* ]] || fail "no https Homepage"

# Each library a program links comes from a package that Depends names (the packages of the
# libraries those load are theirs to name).
depends="$(dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed 's/^ *//; s/ .*//')"
work="$(mktemp -d /tmp/taskmole-deb-check-XXXXXX)"
trap 'rm -rf "$work"' EXIT
dpkg-deb -x "$deb" "$work"
for name in "${names[@]}"; do
  program="$work/usr/games/$name"
  for soname in $(objdump -p "$program" | awk '$1 == "NEEDED" { print $2 }'); do
    # The dynamic loader's line names its path alone: "/lib64/ld-linux-x86-64.so.2 (0x...)".
    # awk reads all of it (no exit): a pipe ended early would fail the check by ldd's SIGPIPE.
    lib="$(ldd "$program" | awk -v n="$soname" '
      done { next }
      $1 == n && $2 == "=>" { print $3; done = 1 }
      substr($1, length($1) - length(n)) == "/" n { print $1; done = 1 }')"
    [ -n "$lib" ] || fail "$soname is not found on this machine"
    from=""
    # The path as found, or as the link leads (/lib is /usr/lib: dpkg knows one of the two).
    for path in "$lib" "$(readlink -f "$lib")"; do
      # awk reads all of it, as above.
      [ -n "$from" ] || from="$( (dpkg -S "$path" 2>/dev/null || true) | awk -F: 'NR == 1 { print $1 }')"
    done
    [ -n "$from" ] || fail "$lib belongs to no package"
    grep -qx "$from" <<<"$depends" || fail "Depends lacks $from, for $soname of $name"
  done
  # Debian 12's own programs carry no control-flow marks either: its C library's start-up files
  # lack them, so no program linked with them can have them.
  hardening-check --nocfprotection "$program" || fail "$name lacks some hardening"
done
for font in fonts-ipafont-gothic fonts-ipafont-mincho fonts-liberation2; do
  grep -qx "$font" <<<"$depends" || fail "Depends lacks $font"
done

appstreamcli validate --no-net "$work/$metainfo" || fail "the AppStream metadata does not validate"

lintian --pedantic --info --tag-display-limit 0 "$deb" 2>&1 | grep -v "running with root" \
  >"$work/lintian.log" || true
[ ! -s "$work/lintian.log" ] || fail "lintian tags the package:"$'\n'"$(cat "$work/lintian.log")"
echo "the package holds its files, hardened, lintian silent; Depends: $(dpkg-deb -f "$deb" Depends)"
