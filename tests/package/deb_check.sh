#!/usr/bin/env bash
# The Debian package as built, before anyone installs it: exactly its files, root's and
# readable by all; a Depends that names the package of every library the program loads and
# the fonts it draws with; and lintian, whose errors fail the test (its warnings are printed).
#   deb_check.sh DEB PROGRAM
set -euo pipefail
. "$(dirname "$0")/common.sh"
deb="$1"
package_ready "$deb" "$2" "cmake --build --preset linux --target package"

want="-rwxr-xr-x root/root ./usr/bin/taskmole
-rw-r--r-- root/root ./usr/share/applications/taskmole.desktop
-rw-r--r-- root/root ./usr/share/doc/taskmole/changelog.gz
-rw-r--r-- root/root ./usr/share/doc/taskmole/copyright
-rw-r--r-- root/root ./usr/share/icons/hicolor/32x32/apps/taskmole.png
-rw-r--r-- root/root ./usr/share/man/man6/taskmole.6.gz"
got="$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $1, $2, $6 }' | sort -k3)"
[ "$got" = "$want" ] || fail "files:"$'\n'"$got"$'\n'"instead of"$'\n'"$want"
dirs="$(dpkg-deb -c "$deb" | awk '$1 ~ /^d/ && ($1 != "drwxr-xr-x" || $2 != "root/root")')"
[ -z "$dirs" ] || fail "folders not root's 0755:"$'\n'"$dirs"

[ "$(dpkg-deb -f "$deb" Package Version Architecture | tr '\n' ' ')" = \
  "Package: taskmole Version: 1.0.0 Architecture: $(dpkg --print-architecture) " ] || fail "$(dpkg-deb -f "$deb")"

# Each library the program links comes from a package that Depends names (the packages of the
# libraries those load are theirs to name).
depends="$(dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed 's/^ *//; s/ .*//')"
work="$(mktemp -d /tmp/taskmole-deb-check-XXXXXX)"
trap 'rm -rf "$work"' EXIT
dpkg-deb -x "$deb" "$work"
program="$work/usr/bin/taskmole"
for soname in $(objdump -p "$program" | awk '$1 == "NEEDED" { print $2 }'); do
  lib="$(ldd "$program" | awk -v n="$soname" '$1 == n && $2 == "=>" { print $3 }')"
  [ -n "$lib" ] || fail "$soname is not found on this machine"
  from=""
  # The path as found, or as the link leads (/lib is /usr/lib: dpkg knows one of the two).
  for path in "$lib" "$(readlink -f "$lib")"; do
    [ -n "$from" ] || from="$( (dpkg -S "$path" 2>/dev/null || true) | head -n1 | cut -d: -f1)"
  done
  [ -n "$from" ] || fail "$lib belongs to no package"
  grep -qx "$from" <<<"$depends" || fail "Depends lacks $from, for $soname"
done
for font in fonts-ipafont-gothic fonts-ipafont-mincho; do
  grep -qx "$font" <<<"$depends" || fail "Depends lacks $font"
done

status=0
lintian --fail-on error --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 || status=$?
grep -v "running with root" "$work/lintian.log" || true
[ "$status" = 0 ] || fail "lintian finds errors"
echo "the package holds its six files; Depends: $(dpkg-deb -f "$deb" Depends)"
