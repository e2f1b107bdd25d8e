#!/bin/bash
# $1: the drop file the board wrote for this call; the rest, the door's
# options (--socket=N for a board that hands over its socket).
cd "$(dirname "$0")" || exit 0
ln -sf "$1" DOOR.SYS
shift
# In the background the door keeps the caller's line on its standard input
# (bash, unlike a plain sh, honours the <&0), and the board's signals are
# passed on to it.
callroll "$@" <&0 &
door=$!
trap 'kill -HUP $door' HUP
trap 'kill -TERM $door' TERM INT
while kill -0 "$door" 2>/dev/null; do wait "$door"; done
# The page, and the list as data beside it for scripts and feeds, each
# replaced whole; a damaged list gives no JSON and leaves the last in place.
callroll-view --html -o /var/www/html/callers.html.new CALLERS.ANS &&
  mv /var/www/html/callers.html.new /var/www/html/callers.html
callroll-view --json -o /var/www/html/callers.json.new CALLERS.ANS &&
  mv /var/www/html/callers.json.new /var/www/html/callers.json
exit 0
