# shellcheck shell=bash
# What the package scripts share; sourced.

fail() {
  echo "$(basename "$0"): $*" >&2
  exit 1
}

# A package that is not built skips the test; one older than a program it packs fails it,
# since it would test a build that is no longer there, unless it packs that very program (the
# packages are reproducible, and cpack leaves a package that came out the same untouched): the
# same bytes in the zip, the same build ID in the Debian package, whose copy is stripped.
#   package_ready PACKAGE PROGRAM HOW_TO_BUILD [PROGRAM...]   (more: beside it in /usr/games)
package_ready() {
  if [ ! -f "$1" ]; then
    echo "skipped: $1 is not built ($3)"
    exit 77
  fi
  local program
  for program in "$2" "${@:4}"; do
    [ "$program" -nt "$1" ] || continue
    same_program "$1" "$program" || fail "$1 is older than $program: build it again ($3)"
  done
}

same_program() {  # package program
  local inside package name ok=0
  inside="$(mktemp -d /tmp/taskmole-package-ready-XXXXXX)"
  package="$(realpath "$1")"
  name="$(basename "$2")"
  case "$1" in
    *.zip) (cd "$inside" && cmake -E tar xf "$package" "$name") &&
      cmp -s "$inside/$name" "$2" || ok=1 ;;
    *.deb) [ -n "$(build_id "$2")" ] && dpkg-deb --fsys-tarfile "$1" |
      tar -xO "./usr/games/$name" >"$inside/$name" &&
      [ "$(build_id "$inside/$name")" = "$(build_id "$2")" ] || ok=1 ;;
    *) ok=1 ;;
  esac
  rm -rf "$inside"
  return "$ok"
}

build_id() {
  readelf -n "$1" 2>/dev/null | sed -n 's/.*Build ID: //p'
}

# The one time the packages and the Windows program carry, as seconds since 1970: the build's
# SOURCE_DATE_EPOCH where the tests are given one, else the changelog's last entry's date.
source_date_epoch() {
  if [ -n "${SOURCE_DATE_EPOCH:-}" ]; then
    echo "$SOURCE_DATE_EPOCH"
    return
  fi
  local changelog
  changelog="$(dirname "${BASH_SOURCE[0]}")/../../packaging/changelog.in"
  date -u -d "$(sed -n 's/^ -- .*  //p' "$changelog" | head -n1)" +%s
}
