#!/usr/bin/env bash
# The Windows program as Windows loads it: a 32-bit GUI program that imports only known DLLs
# (every Windows has them, and takes them from its own folder, never from the program's, where
# anyone may put a DLL of the same name), and carries its icon, version and manifest.
#   win32_exe_check.sh taskmole.exe TOOL_PREFIX   (TOOL_PREFIX: i686-w64-mingw32)
set -euo pipefail
# shellcheck source=package/common.sh
. "$(dirname "$0")/package/common.sh"
exe="$1"
tools="$2"
fail=0
headers="$("$tools-objdump" -p "$exe")"

grep -q "file format pei-i386" <<<"$headers" || { echo "not a 32-bit PE program"; fail=1; }
grep -Eq "^Subsystem[[:space:]]+00000002" <<<"$headers" || { echo "not a GUI program"; fail=1; }
# Reproducible: the header's time stamp is the sources' time, not the build's.
stamp="$(TZ=UTC "$tools-objdump" -p "$exe" | sed -n 's/^Time\/Date[[:space:]]*//p')"
when="$(date -u -d "@$(source_date_epoch)" '+%a %b %e %H:%M:%S %Y')"
[ "$stamp" = "$when" ] || { echo "time stamp $stamp, not $when"; fail=1; }

allowed="kernel32.dll user32.dll gdi32.dll msvcrt.dll"
while read -r dll; do
  lower="$(tr '[:upper:]' '[:lower:]' <<<"$dll")"
  case " $allowed " in
    *" $lower "*) ;;
    *) echo "imports $dll, which is not a known DLL"; fail=1 ;;
  esac
done < <(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers")

# Resource types at the top of the resource tree: icon 3, icon group 14, version 16, manifest 24.
for type in 000003 00000e 000010 000018; do
  grep -Eq "^[0-9a-f]+   Entry: ID: 0x$type," <<<"$headers" || { echo "no resource of type 0x$type"; fail=1; }
done
texts="$("$tools-strings" -el "$exe")"
grep -qx "1.0.0" <<<"$texts" || { echo "no version 1.0.0"; fail=1; }
# The version resource is filed under the language its string table names (such as 041104B0).
language="$(awk '/^[0-9a-f]+   Entry: ID: 0x000010,/ { v = 1 }
  v && /Language Table/ { getline; if (match($0, /ID: 0x00[0-9a-f]+/)) print substr($0, RSTART + 8, 4); exit }' \
  <<<"$headers")"
table="$(grep -Eix '[0-9a-f]{4}04b0' <<<"$texts" | head -n1 | cut -c1-4)"
if [ -z "$language" ] || [ "${language,,}" != "${table,,}" ]; then
  echo "the version resource's language ${language:-?} is not its string table's ${table:-?}"
  fail=1
fi
# Explorer's large views take a 256-pixel image, which an icon holds as a PNG.
od -An -tx1 -v "$exe" | tr -d ' \n' | grep -q "89504e470d0a1a0a0000000d494844520000010000000100" ||
  { echo "the icon has no 256-pixel image (a PNG)"; fail=1; }
manifest="$("$tools-strings" "$exe" | sed -n '/<assembly/,/<\/assembly>/p')"
grep -q "Microsoft.Windows.Common-Controls" <<<"$manifest" || { echo "no themed controls"; fail=1; }
grep -q 'requestedExecutionLevel level="asInvoker"' <<<"$manifest" ||
  { echo "the manifest does not ask to run as the player"; fail=1; }
# Aware of the system's density, not of each monitor's: the game picks its scale once.
grep -q '<dpiAware xmlns="http://schemas.microsoft.com/SMI/2005/WindowsSettings">true</dpiAware>' \
  <<<"$manifest" || { echo "the manifest does not declare DPI awareness"; fail=1; }
if grep -qi "PerMonitor\|dpiAwareness" <<<"$manifest"; then
  echo "the manifest declares more than the system's density"; fail=1
fi

[ "$fail" -eq 0 ] && echo "ok: $exe"
exit "$fail"
