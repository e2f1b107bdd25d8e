#!/usr/bin/env bash
# Many nodes of one board calling at once, in a loop, for a fixed time: how
# many calls a second one list takes, how long the slowest call waited, and
# that no caller was lost. With NAMING "mixed" (the default) half of the
# nodes reach the shared bulletins through symbolic links and half by path;
# with "paths" all by path.
#
#   bench/load.sh [NODES [SECONDS [NAMING]]]   (default 200 nodes, 10 s, mixed)
#
# Builds the release door into $CALLROLL_BENCH_BUILD (default build-bench)
# with at most 4 jobs. The aim: with 200 nodes no call takes more than 1 s.
# CI never runs it.
set -euo pipefail

repo="$(cd "$(dirname "$0")/.." && pwd)"
build="${CALLROLL_BENCH_BUILD:-$repo/build-bench}"
nodes="${1:-200}"
seconds="${2:-10}"
naming="${3:-mixed}"

# shellcheck source=bench/load_board.sh
source "$repo/bench/load_board.sh"
build_load_programs "$repo" "$build"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$build/callroll" "$work/callroll"
board="$work/board"
mkdir -p "$board/shared"

for node in $(seq 1 "$nodes"); do
  dir="$board/node$node"
  mkdir "$dir"
  if [[ $naming == mixed ]] && ((node % 2)); then
    ln -s ../shared/CALLERS.ANS "$dir/CALLERS.ANS"
    ln -s ../shared/CALLERS.ASC "$dir/CALLERS.ASC"
    write_node_config "$dir" CALLERS.ASC CALLERS.ANS
  else
    write_node_config "$dir" ../shared/CALLERS.ASC ../shared/CALLERS.ANS
  fi
done
write_drop_template "$board/DOOR.SYS.template"

echo "CALLROLL under load, $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) CPUs, $nodes nodes ($naming) for $seconds s"
echo "load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
"$build/bench/node_load" "$work/callroll" "$board" "$nodes" "$seconds" "$work/called" \
  | tee "$work/figures"

count_lost_callers "$work/figures" "$work/called" "$board/shared" "$board"
