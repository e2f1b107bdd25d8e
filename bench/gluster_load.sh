#!/usr/bin/env bash
# Nodes on two machines sharing one list on a GlusterFS volume. The test
# bed (tests/support/gluster_bed.sh) mounts one volume twice, each mount
# with its own client, cache and connection to the brick, and half of the
# nodes reach the bulletins through each mount; the nodes' own directories
# stay on this machine's disk. For each NODESxROUNDS, on a fresh bed, every
# node calls ROUNDS times, one call after another: the callers kept in
# both bulletins, the mean and slowest call, calls per second, the lines
# logged, and whether the volume hung (the run had not ended within
# CALLROLL_BED_LIMIT seconds, default 180, and the bed aborted its FUSE
# connections to end it).
#
#   bench/gluster_load.sh [NODESxROUNDS...]   (default 8x10 32x10 64x10 200x5)
#
# Needs root, /dev/fuse and Debian's glusterfs-server and glusterfs-client.
# Builds the release door into $CALLROLL_BENCH_BUILD (default build-bench),
# as bench/load.sh does. CI never runs it.
set -euo pipefail

repo="$(cd "$(dirname "$0")/.." && pwd)"
# shellcheck source=bench/load_board.sh
source "$repo/bench/load_board.sh"

# Under the bed: one load on its two mounts.
if [[ ${1:-} == --on-bed ]]; then
  work="$2" nodes="$3" rounds="$4" limit="$5"
  board="$work/board"
  mkdir -p "$board"
  mounts=("$CALLROLL_BED_MOUNT_A" "$CALLROLL_BED_MOUNT_B")
  mkdir "${mounts[0]}/board"
  for node in $(seq 1 "$nodes"); do
    mkdir "$board/node$node"
    shared="${mounts[node % 2]}/board"
    write_node_config "$board/node$node" "$shared/CALLERS.ASC" "$shared/CALLERS.ANS"
  done
  write_drop_template "$board/DOOR.SYS.template"
  "$work/node_load" "$work/callroll" "$board" "$nodes" "$limit" "$work/called" "$rounds" \
    >"$work/figures"
  # Counted in the brick: a mount may show a list as it was up to a second
  # before the other mount replaced it.
  count_lost_callers "$work/figures" "$work/called" "$CALLROLL_BED_BRICK/board" "$board" \
    >>"$work/figures"
  exit 0
fi

build="${CALLROLL_BENCH_BUILD:-$repo/build-bench}"
limit="${CALLROLL_BED_LIMIT:-180}"
(($# > 0)) || set -- 8x10 32x10 64x10 200x5
"$repo/tests/support/gluster_bed.sh" can-run
build_load_programs "$repo" "$build"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

figure() { awk -v name="$1" '$1 == name { print $2 }' "$2"; }

echo "CALLROLL on a GlusterFS volume mounted twice, $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) CPUs, load average $(cut -d' ' -f1-3 /proc/loadavg) at the start"
echo
echo "| nodes x rounds | calls | kept in colour | kept in plain | mean call | slowest call | calls/s | log lines | volume hung |"
echo "|---|---|---|---|---|---|---|---|---|"
for load in "$@"; do
  nodes="${load%x*}" rounds="${load#*x}"
  run="$work/$load"
  mkdir -p "$run"
  cp "$build/callroll" "$build/bench/node_load" "$run/"
  status=0
  "$repo/tests/support/gluster_bed.sh" run --limit "$limit" -- \
    "$0" --on-bed "$run" "$nodes" "$rounds" "$limit" 2>"$run/bed.log" || status=$?
  if ((status == 77)); then
    cat "$run/bed.log" >&2
    exit 77
  fi
  if grep -q "did not end within" "$run/bed.log"; then
    echo "| $nodes x $rounds | - | - | - | - | - | - | - | yes, after $limit s |"
    continue
  fi
  if ((status != 0)); then
    cat "$run/bed.log" >&2
    echo "| $nodes x $rounds | the run failed (status $status) |"
    continue
  fi
  calls=$(figure calls "$run/figures")
  echo "| $nodes x $rounds | $calls" \
    "| $((calls - $(figure lost_from_CALLERS.ANS "$run/figures")))" \
    "| $((calls - $(figure lost_from_CALLERS.ASC "$run/figures")))" \
    "| $(figure mean_call_ms "$run/figures") ms | $(figure slowest_call_ms "$run/figures") ms" \
    "| $(figure calls_per_second "$run/figures") | $(figure error_log_lines "$run/figures") | no |"
done
