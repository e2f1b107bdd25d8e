#!/bin/sh
# $1: the drop file the board wrote for this call.
cd "$(dirname "$0")" || exit 0
ln -sf "$1" DOOR.SYS
# The caller's line stays the door's standard input, and the board's
# signals reach the door.
exec 3<&0
callroll <&3 3<&- &
door=$!
trap 'kill -HUP $door' HUP
trap 'kill -TERM $door' TERM INT
while kill -0 "$door" 2>/dev/null; do wait "$door"; done
callroll-view --html -o /var/www/html/callers.html.new CALLERS.ANS &&
  mv /var/www/html/callers.html.new /var/www/html/callers.html
exit 0
