#!/usr/bin/env bash
# Builds the door and plays a few calls by different callers on a copy of the
# example board: the list grows, each new caller on top in the next colour.
# Then shows the colour bulletin as a caller's screen would, with
# callroll-view when it is built, else converted with iconv. The board is a
# temporary directory, removed at the end; with --keep it is left and named.
set -euo pipefail
keep=false
[ "${1:-}" = --keep ] && keep=true
repo="$(cd "$(dirname "$0")/.." && pwd)"
cd "$repo"
cmake --preset dev >/dev/null
cmake --build --preset dev --target callroll >/dev/null
cmake --build --preset dev --target callroll-view >/dev/null 2>&1 || true

board="$(mktemp -d)"
if $keep; then
  trap 'echo; echo "The board is left in $board"' EXIT
else
  trap 'rm -rf "$board"' EXIT
fi
cp "$repo"/examples/board/* "$board"
cd "$board"

# One call: the caller's name, place, speed and node go into the example
# DOOR.SYS (CR LF line ends); the key "x" answers the end of the list.
call() {
  awk -v name="$1" -v place="$2" -v speed="$3" -v node="$4" '
    NR == 2 { $0 = speed "\r" }
    NR == 4 { $0 = node "\r" }
    NR == 10 { $0 = name "\r" }
    NR == 11 { $0 = place "\r" }
    { print }' "$repo/examples/board/DOOR.SYS" >DOOR.SYS
  printf x | "$repo/build/callroll" >/dev/null
  echo "called: $1 from $2 at $3 on node $4"
}

call "ALICE BAKER" "SPRINGFIELD, IL" 2400 1
call "BOB CARTER" "DAYTON, OH" 14400 2
call "CAROL DAY" "PORTLAND, OR" 38400 1
call "DAVE EVANS" "AUSTIN, TX" 115200 2
call "ERIN FOX" "BANGOR, ME" 9600 1

echo
echo "The colour bulletin after these calls:"
viewer=""
for candidate in "$repo/build/callroll-view" "$repo/build/src/viewer/callroll-view"; do
  if [ -x "$candidate" ]; then
    viewer="$candidate"
    break
  fi
done
if [ -n "$viewer" ]; then
  "$viewer" CALLERS.ANS
else
  iconv -f CP437 -t UTF-8 CALLERS.ANS
fi
