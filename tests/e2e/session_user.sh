# shellcheck shell=bash
# Sourced by the session scripts (on_sway.sh, on_gnome.sh, on_kde.sh): what each needs before it
# starts a compositor as a user of the tests' own.

# Stops with a word when a tool the script runs is missing: "need SCRIPT TOOL...".
need() {
  local script="$1"
  shift
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "$script needs $tool" >&2; exit 1; }
  done
}

# Makes the system user when it is missing; several runs may start at once: one makes it, the
# others wait for it. "session_user USER".
session_user() {
  local user="$1" lock
  exec {lock}>"/tmp/$user-user.lock"
  flock "$lock"
  id "$user" >/dev/null 2>&1 ||
    useradd --system --user-group --no-create-home --home-dir /nonexistent \
      --shell /usr/sbin/nologin "$user"
  exec {lock}>&-
}
