#!/usr/bin/env bash
# Keeps the project's own sources in the shape its tool settings describe.
#
#   check_style.sh format SOURCE_ROOT            every .h, .cc and .c follows .clang-format
#   check_style.sh tidy SOURCE_ROOT BUILD_DIR    .clang-tidy's checks hold on every file
#                                                compiled in BUILD_DIR
#
# Prints each difference or finding and exits 1 when there is one. The
# format check wants clang-format 14, the version the sources were laid out
# with (others lay some constructs out differently): clang-format-14, or a
# clang-format that is version 14; with neither it exits 77, skipped (a
# failure where CALLROLL_REQUIRE_TOOLS=1, as in CI). The
# tidy check runs CMAKE_BUILD_PARALLEL_LEVEL clang-tidy processes at once
# (one per CPU when it is unset).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../support/missing_tool.sh"

mode="$1"
root="$(cd "$2" && pwd)"
cd "$root"

sources() {
  find src tests fuzz bench -type f \( -name '*.h' -o -name '*.cc' -o -name '*.c' \) | sort
}

case "$mode" in
  format)
    formatter=""
    for candidate in clang-format-14 clang-format; do
      if command -v "$candidate" >/dev/null &&
        [[ "$("$candidate" --version)" =~ version\ 14\. ]]; then
        formatter="$candidate"
        break
      fi
    done
    if [[ -z "$formatter" ]]; then
      missing_tool "the format check needs clang-format 14"
    fi
    sources | xargs "$formatter" --dry-run --Werror
    ;;
  tidy)
    build="$(cd "$3" && pwd)"
    # The translation units of this build that are the project's own.
    python3 - "$build/compile_commands.json" "$root" > "$build/tidy-files.txt" <<'PY'
import json, sys
root = sys.argv[2] + "/"
for entry in json.load(open(sys.argv[1])):
    path = entry["file"]
    if path.startswith(root) and not path[len(root):].startswith("build"):
        print(path)
PY
    findings="$build/tidy-findings.txt"
    xargs -P "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" -n 4 clang-tidy -p "$build" --quiet < "$build/tidy-files.txt" \
      2>/dev/null | grep -E '(warning|error):' | sort -u > "$findings" || true
    if [[ -s "$findings" ]]; then
      cat "$findings"
      exit 1
    fi
    ;;
  *)
    echo "usage: check_style.sh format SOURCE_ROOT | tidy SOURCE_ROOT BUILD_DIR" >&2
    exit 2
    ;;
esac
