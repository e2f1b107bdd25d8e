#!/usr/bin/env bash
# Measures CALLROLL against its performance targets on this machine and
# prints the figures (see "Performance" in README.md):
#   1. whole run, side by side with bench/minimal_door on the same board,
#      at 25 callers (24 kept) and at 9999 (a full history): median of the
#      paired wall-time ratios, target at most 1.25;
#   2. growth: cost per entry of reading the history and composing both
#      variants, at 9999 over that at 100, target at most 1.5;
#   3. memory: peak resident size of a run at 9999 callers, target at most
#      the minimal program's plus three times the colour bulletin's size;
#   4. waiting: CPU time over 3 seconds of a wait for a key, local and
#      remote caller, target at most 5 ms.
# Builds with the release preset (link-time optimisation, libstdc++ linked
# in) into $CALLROLL_BENCH_BUILD (default build-bench beside the sources). Needs
# Google Benchmark (libbenchmark-dev); uses hyperfine as well when present.
# CALLROLL_BENCH_RUNS sets the number of paired runs (default 300).
set -euo pipefail

repo="$(cd "$(dirname "$0")/.." && pwd)"
build="${CALLROLL_BENCH_BUILD:-$repo/build-bench}"
runs="${CALLROLL_BENCH_RUNS:-300}"

(cd "$repo" && cmake --preset release -B "$build" -DCALLROLL_BENCHMARKS=ON \
  -DCALLROLL_TESTS=OFF >/dev/null)
cmake --build "$build" --target callroll callroll_library_bench make_bulletin \
  minimal_door paired_runs wait_cpu >/dev/null
callroll="$build/callroll"
tools="$build/bench"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# board DIR CALLERS SHOW PORT: a board directory with a full list of
# CALLERS callers, settled by one run of the program.
board() {
  local dir="$1" callers="$2" show="$3" port="$4"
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
}

figure() { awk -v key="$1" '$1 == key { print $2 }' "$2"; }
verdict() { awk -v v="$1" -v limit="$2" 'BEGIN { print (v <= limit ? "met" : "MISSED") }'; }

echo "CALLROLL performance, $(date -u '+%Y-%m-%d'), $(nproc) CPUs, $(uname -r)"
echo

echo "1. Whole run, callroll against minimal_door, $runs paired runs each"
for callers in 25 9999; do
  board "$work/board-$callers" "$callers" N COM0:
  "$tools/paired_runs" "$runs" "$work/board-$callers" "$tools/minimal_door" "$callroll" \
    >"$work/paired-$callers"
  ratio="$(figure median_pair_ratio "$work/paired-$callers")"
  printf '   %4d callers: minimal %7s ms, callroll %7s ms, median ratio %s (target <= 1.25: %s)\n' \
    "$callers" "$(figure first_median_ms "$work/paired-$callers")" \
    "$(figure second_median_ms "$work/paired-$callers")" "$ratio" "$(verdict "$ratio" 1.25)"
done
if command -v hyperfine >/dev/null; then
  echo "   hyperfine, 9999 callers:"
  (cd "$work/board-9999" && hyperfine -N --style basic --warmup 5 --runs 100 \
    "$tools/minimal_door" "$callroll" 2>&1 | sed 's/^/   /')
fi
echo

echo "2. Growth: reading the history and composing both variants (library)"
"$tools/callroll_library_bench" --benchmark_filter='BM_ReadHistoryAndComposeBoth' \
  --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_format=csv 2>/dev/null >"$work/growth.csv"
awk -F, '
  /_median"?,/ {
    split($1, name, "/"); entries = name[2] + 0
    unit = $5; gsub(/"/, "", unit)
    scale = unit == "us" ? 1e3 : unit == "ms" ? 1e6 : 1
    perEntry[entries] = $4 * scale / entries
    printf "   %4d entries: %10.0f ns in all, %6.1f ns per entry\n", entries, $4 * scale, perEntry[entries]
  }
  END {
    ratio = perEntry[9999] / perEntry[100]
    printf "   per entry at 9999 over per entry at 100: %.2f (target <= 1.5: %s)\n",
      ratio, ratio <= 1.5 ? "met" : "MISSED"
  }' "$work/growth.csv"
echo

echo "3. Memory: peak resident size of a run, 9999 callers"
bulletin_kib=$(( $(stat -c %s "$work/board-9999/CALLERS.ANS") / 1024 ))
minimal_kib="$(figure first_max_rss_kib "$work/paired-9999")"
callroll_kib="$(figure second_max_rss_kib "$work/paired-9999")"
limit_kib=$(( minimal_kib + 3 * bulletin_kib ))
printf '   minimal %d KiB, callroll %d KiB, colour bulletin %d KiB\n' \
  "$minimal_kib" "$callroll_kib" "$bulletin_kib"
printf '   limit minimal + 3 x bulletin = %d KiB (target: %s)\n' "$limit_kib" \
  "$(verdict "$callroll_kib" "$limit_kib")"
echo

echo "4. Waiting: CPU time while a run waits 3 seconds for a key, 25 callers"
for caller in local remote; do
  port=COM0:
  [[ $caller == remote ]] && port=COM1:
  board "$work/wait-$caller" 25 Y "$port"
  "$tools/wait_cpu" "$callroll" "$work/wait-$caller" "$caller" 3 >"$work/wait-$caller.out"
  cpu="$(figure wait_cpu_ms "$work/wait-$caller.out")"
  printf '   %-6s caller: %s ms (target <= 5 ms: %s)\n' "$caller" "$cpu" "$(verdict "$cpu" 5)"
done
