#!/usr/bin/env bash
# Builds the door and runs one local call on a copy of the example board, then
# shows the bulletin it wrote. The board is a temporary directory, removed at
# the end; with --keep it is left and named.
set -euo pipefail
keep=false
[ "${1:-}" = --keep ] && keep=true
repo="$(cd "$(dirname "$0")/.." && pwd)"
cd "$repo"
cmake --preset dev >/dev/null
cmake --build --preset dev --target callroll >/dev/null
board="$(mktemp -d)"
if $keep; then
  trap 'echo; echo "The board is left in $board"' EXIT
else
  trap 'rm -rf "$board"' EXIT
fi
cp "$repo"/examples/board/* "$board"
cd "$board"
"$repo/build/callroll"
echo
echo "The colour bulletin the call wrote:"
iconv -f CP437 -t UTF-8 CALLERS.ANS
