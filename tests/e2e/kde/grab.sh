#!/bin/sh
# E2E_GRAB of the KDE session: asks the session's picture server (taskmole_kwin_grab --serve)
# for the area X Y W H and writes its PPM to standard output.
#   grab.sh SOCKET X Y W H
socket="$1"
shift
echo "$1 $2 $3 $4" | exec socat -t 30 - "UNIX-CONNECT:$socket"
