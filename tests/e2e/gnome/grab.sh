#!/bin/sh
# A PNG of an area of what the headless GNOME Shell of tests/e2e/on_gnome.sh shows, on standard
# output, from the input daemon's picture socket.
#   grab.sh SOCKET X Y W H
set -eu
printf '%s %s %s %s\n' "$2" "$3" "$4" "$5" | socat -t 30 -T 30 - "UNIX-CONNECT:$1"
