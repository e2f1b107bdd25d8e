#!/usr/bin/env bash
# Measures CALLROLL against its performance targets on this machine and
# prints the figures side by side (see docs/performance.md). The floor
# is bench/minimal_door, a static C program doing only the I/O a run must do;
# every time is a median over paired runs in the same board directory. The
# same program built to make every other system call of a run as well
# (same_calls_door, same_calls_reads) is timed against both, which tells
# the cost of those calls from that of the program's own work.
#   1. whole run, a local caller, nothing shown, alarm 0: median of the
#      paired ratios callroll / floor, at most 1.05 with 24 kept callers and
#      at most 1.00 with a full history of 9999;
#   2. a caller on the excluded list (the run ends after the drop file):
#      within 1.05 of the floor for those reads (bench/minimal_reads);
#   3. growth: the cost over the floor per entry at 9999 callers at most
#      that at 100;
#   4. memory: peak resident size at 9999 callers at most the floor's plus
#      1 MiB;
#   5. the bulletins' bytes: not timed here, but checked by the test
#      RunBulletins.BothBulletinsHoldTheFormatsBytes on every build;
#   6. waiting: CPU time over 3 seconds of a wait for a key, local and
#      remote caller, at most 5 ms.
# Builds with the release preset (link-time optimisation, linked statically
# as a position-independent executable) into $CALLROLL_BENCH_BUILD (default
# build-bench beside the sources). Needs Google Benchmark (libbenchmark-dev)
# for the library figures; uses hyperfine as well when present.
# CALLROLL_BENCH_RUNS sets the number of paired runs (default 300).
set -euo pipefail

repo="$(cd "$(dirname "$0")/.." && pwd)"
build="${CALLROLL_BENCH_BUILD:-$repo/build-bench}"
runs="${CALLROLL_BENCH_RUNS:-300}"

(cd "$repo" && cmake --preset release -B "$build" -DCALLROLL_BENCHMARKS=ON \
  -DCALLROLL_TESTS=OFF >/dev/null)
cmake --build "$build" --target callroll callroll_library_bench make_bulletin \
  minimal_door minimal_reads same_calls_door same_calls_reads paired_runs wait_cpu >/dev/null
tools="$build/bench"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The programs timed against each other are copied side by side first: a
# file just written by the linker loads measurably slower than a copy.
mkdir "$work/bin"
cp "$build/callroll" "$tools/minimal_door" "$tools/minimal_reads" "$tools/same_calls_door" \
  "$tools/same_calls_reads" "$work/bin/"
callroll="$work/bin/callroll"
floor="$work/bin/minimal_door"
floor_reads="$work/bin/minimal_reads"
# The floor again with every other system call of a run (the signals, the
# console, the clock, the list and commit locks, the sweep, the checks):
# how much of a run is the calls it must make, how much its own work.
same_calls="$work/bin/same_calls_door"
same_calls_reads="$work/bin/same_calls_reads"

# board DIR CALLERS SHOW PORT [EXCLUDED]: a board directory with a full list
# of CALLERS callers, settled by one run of the program; the caller's level
# is 20, which EXCLUDED may list.
board() {
  local dir="$1" callers="$2" show="$3" port="$4" excluded="${5:-}"
  mkdir -p "$dir"
  printf '%s\r\n' "Bench Board" DOOR.SYS CALLERS.ASC CALLERS.ANS "" "$callers" 1 1 0 N 1 1 \
    "$show" N 2 "" N >"$dir/callroll.cfg"
  local line
  for line in $(seq 1 52); do
    case $line in
      1) echo "$port" ;; 2) echo 38400 ;; 4) echo 1 ;; 5) echo 38400 ;;
      10) echo "ALICE BAKER" ;; 11) echo "SPRINGFIELD, IL" ;; 15) echo 20 ;;
      20) echo GR ;; 28 | 29) echo 0 ;; *) echo ;;
    esac
  done | sed 's/$/\r/' >"$dir/DOOR.SYS"
  (cd "$dir" && "$tools/make_bulletin" >/dev/null && "$callroll" </dev/null >/dev/null)
  if [[ -e "$dir/CALLROLL.Err" ]]; then
    echo "run.sh: the run on $dir logged a failure:" >&2
    cat "$dir/CALLROLL.Err" >&2
    exit 1
  fi
  if [[ -n $excluded ]]; then
    printf '%s\r\n' "Bench Board" DOOR.SYS CALLERS.ASC CALLERS.ANS "$excluded" "$callers" 1 1 0 \
      N 1 1 "$show" N 2 "" N >"$dir/callroll.cfg"
  fi
}

figure() { awk -v key="$1" '$1 == key { print $2 }' "$2"; }
verdict() { awk -v v="$1" -v limit="$2" 'BEGIN { print (v <= limit ? "met" : "MISSED") }'; }
load() { cut -d' ' -f1-3 /proc/loadavg; }

echo "CALLROLL performance, $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) CPUs, $(uname -r)"
echo "load average at the start: $(load)"
echo

for callers in 25 100 9999; do
  board "$work/board-$callers" "$callers" N COM0:
  "$tools/paired_runs" "$runs" "$work/board-$callers" "$floor" "$callroll" \
    >"$work/paired-$callers"
done
for callers in 25 9999; do
  "$tools/paired_runs" "$runs" "$work/board-$callers" "$floor" "$same_calls" \
    >"$work/calls-$callers"
  "$tools/paired_runs" "$runs" "$work/board-$callers" "$same_calls" "$callroll" \
    >"$work/over-calls-$callers"
done
board "$work/excluded" 25 N COM0: 20
"$tools/paired_runs" "$runs" "$work/excluded" "$floor_reads" "$callroll" >"$work/paired-excluded"
"$tools/paired_runs" "$runs" "$work/excluded" "$floor_reads" "$same_calls_reads" \
  >"$work/calls-excluded"
"$tools/paired_runs" "$runs" "$work/excluded" "$same_calls_reads" "$callroll" \
  >"$work/over-calls-excluded"

# same_calls_line NAME: the same-calls floor against the floor, and
# callroll against the same-calls floor, on the board run as NAME.
same_calls_line() {
  printf '   %13s the same system calls alone: ratio %s to the floor; callroll %s to them\n' "" \
    "$(figure median_pair_ratio "$work/calls-$1")" "$(figure median_pair_ratio "$work/over-calls-$1")"
}

echo "1. Whole run, callroll against the floor, $runs paired runs each"
for row in "25 1.05" "9999 1.00"; do
  read -r callers limit <<<"$row"
  ratio="$(figure median_pair_ratio "$work/paired-$callers")"
  printf '   %4d callers: floor %7s ms, callroll %7s ms, median ratio %s (target <= %s: %s)\n' \
    "$callers" "$(figure first_median_ms "$work/paired-$callers")" \
    "$(figure second_median_ms "$work/paired-$callers")" "$ratio" "$limit" \
    "$(verdict "$ratio" "$limit")"
  same_calls_line "$callers"
done
if command -v hyperfine >/dev/null; then
  echo "   hyperfine, 9999 callers:"
  (cd "$work/board-9999" && hyperfine -N --style basic --warmup 5 --runs 100 \
    "$floor" "$callroll" 2>&1 | sed 's/^/   /')
fi
echo

echo "2. Excluded caller, callroll against the floor's reads, $runs paired runs"
ratio="$(figure median_pair_ratio "$work/paired-excluded")"
printf '   floor %7s ms, callroll %7s ms, median ratio %s (target <= 1.05: %s)\n' \
  "$(figure first_median_ms "$work/paired-excluded")" \
  "$(figure second_median_ms "$work/paired-excluded")" "$ratio" "$(verdict "$ratio" 1.05)"
same_calls_line excluded
echo

echo "3. Growth: median paired cost over the floor, per entry"
over_100="$(figure median_pair_difference_us "$work/paired-100")"
over_9999="$(figure median_pair_difference_us "$work/paired-9999")"
awk -v a="$over_100" -v b="$over_9999" 'BEGIN {
  small = a * 1000 / 100; large = b * 1000 / 9999
  printf "     100 callers: %8.1f us over the floor, %8.1f ns per entry\n", a, small
  printf "    9999 callers: %8.1f us over the floor, %8.1f ns per entry\n", b, large
  printf "   target: per entry at 9999 <= per entry at 100: %s\n", large <= small ? "met" : "MISSED"
}'
echo

echo "4. Memory: peak resident size of a run, 9999 callers"
floor_kib="$(figure first_max_rss_kib "$work/paired-9999")"
callroll_kib="$(figure second_max_rss_kib "$work/paired-9999")"
limit_kib=$(( floor_kib + 1024 ))
printf '   floor %d KiB, callroll %d KiB, limit floor + 1024 = %d KiB (target: %s)\n' \
  "$floor_kib" "$callroll_kib" "$limit_kib" "$(verdict "$callroll_kib" "$limit_kib")"
echo

echo "5. Bytes: both bulletins checked against the format by the test"
echo "   RunBulletins.BothBulletinsHoldTheFormatsBytes (empty, reset, 1, 24, 9999 kept, old layout, irregular lines,"
echo "   damaged)"
echo

echo "6. Waiting: CPU time while a run waits 3 seconds for a key, 25 callers"
for caller in local remote; do
  port=COM0:
  [[ $caller == remote ]] && port=COM1:
  board "$work/wait-$caller" 25 Y "$port"
  "$tools/wait_cpu" "$callroll" "$work/wait-$caller" "$caller" 3 >"$work/wait-$caller.out"
  cpu="$(figure wait_cpu_ms "$work/wait-$caller.out")"
  printf '   %-6s caller: %s ms (target <= 5 ms: %s)\n' "$caller" "$cpu" "$(verdict "$cpu" 5)"
done
echo

echo "Library: reading the history and composing both variants, per entry"
"$tools/callroll_library_bench" --benchmark_filter='BM_ReadHistoryAndComposeBoth' \
  --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_format=csv 2>/dev/null >"$work/library.csv"
awk -F, '
  /_median"?,/ {
    split($1, name, "/"); entries = name[2] + 0
    unit = $5; gsub(/"/, "", unit)
    scale = unit == "us" ? 1e3 : unit == "ms" ? 1e6 : 1
    printf "   %4d entries: %10.0f ns in all, %6.1f ns per entry\n", entries, $4 * scale,
      $4 * scale / entries
  }' "$work/library.csv"
echo "load average at the end: $(load)"
