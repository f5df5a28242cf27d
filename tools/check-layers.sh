#!/usr/bin/env bash
# Checks the program's includes against its layers, lowest first:
#   texts <- desktop <- runtime <- score <- forms <- shape <- game <- app
# (texts, the player's texts, is headers of tables that every layer may read.)
# An include of the project's own headers only ever points to the file's own layer or one below.
# Inside desktop/ the portable part (the files of desktop/ itself) includes no front end, and no
# front end another's; each folder under desktop/ is a front end (x11, win32, fake, or any new
# one), whatever it is called, so no list of them is kept. No two units (an implementation file
# with its header) include each other's headers. The linker catches a call that runs up, not a header-only include: this catches both.
# Prints each include that breaks a rule and fails; prints nothing and passes when none does.
#   tools/check-layers.sh [ROOT]   (the repository by default)
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

layers=(texts desktop runtime score forms shape game app)

rank() {  # the layer of a path, by its first folder; nothing for a path outside them
  local i
  for i in "${!layers[@]}"; do
    if [[ $1 == "${layers[$i]}"/* ]]; then
      echo "$i"
      return
    fi
  done
}

front_end() {  # the front end a path under desktop/ belongs to; nothing for the portable part
  local rest=${1#desktop/}
  [[ $rest == */* ]] && echo "${rest%%/*}"
  return 0
}

bad=0
edges=()  # "unit header-unit" for each include of another unit's header
while IFS= read -r file; do
  [ -f "$file" ] || continue  # deleted, not yet committed
  from=$(rank "$file")
  unit=${file%.*}
  while IFS= read -r header; do
    to=$(rank "$header")
    [ -n "$to" ] || continue
    if ((to > from)); then
      echo "$file includes $header: ${layers[$to]} is above ${layers[$from]}"
      bad=1
    fi
    if [[ $file == desktop/* && $header == desktop/* ]]; then
      mine=$(front_end "$file")
      theirs=$(front_end "$header")
      if [ -n "$theirs" ] && [ "$mine" != "$theirs" ]; then
        echo "$file includes $header: ${mine:-the portable desktop} reaches into the $theirs front end"
        bad=1
      fi
    fi
    [ "${header%.*}" = "$unit" ] || edges+=("$unit ${header%.*}")
  done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
done < <(git ls-files --cached --others --exclude-standard -- "${layers[@]/%//*.cpp}" "${layers[@]/%//*.h}")

# A pair of units each of which includes the other's header.
if [ ${#edges[@]} -gt 0 ]; then
  while read -r a b; do
    echo "$a and $b include each other's headers"
    bad=1
  done < <(printf '%s\n' "${edges[@]}" | sort -u | awk '
    { if (($2 " " $1) in seen) print $2, $1; seen[$1 " " $2] = 1 }')
fi
exit "$bad"
