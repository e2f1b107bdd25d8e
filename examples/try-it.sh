#!/usr/bin/env bash
# Builds the door and runs one local call on a copy of the example board, then
# shows the bulletin it wrote.
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
cmake --preset dev >/dev/null
cmake --build --preset dev --target callroll >/dev/null
board="$(mktemp -d)"
cp "$repo"/examples/board/* "$board"
cd "$board"
"$repo/build/callroll"
echo
echo "The colour bulletin the call wrote ($board/CALLERS.ANS):"
iconv -f CP437 -t UTF-8 CALLERS.ANS
