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

# A folder of the run's own for a compositor that USER runs: $work, with run/ (the user's runtime
# folder) and root-run/ (root's). The compositor's PID goes in $pid; it is ended, and the folder
# removed, when the shell exits.
compositor_folder() {  # NAME USER
  work="$(mktemp -d "/tmp/$1-XXXXXX")"
  chmod 755 "$work"
  mkdir "$work/run" "$work/root-run"
  chown "$2:" "$work/run"
  chmod 700 "$work/run" "$work/root-run"
  pid=
  trap compositor_cleanup EXIT
}

# shellcheck disable=SC2317  # run by the trap
compositor_cleanup() {
  if [ -n "$pid" ] && kill "$pid" 2>/dev/null; then wait "$pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
