#!/usr/bin/env bash
# Measures CALLROLL against its performance targets on this machine and
# prints the figures side by side (see docs/performance.md). The floor is
# bench/minimal_door, a static C program doing only the I/O a run must do
# (the reads, and the two replacements at the sizes a run writes, from bytes
# it already holds); the same-calls floor (same_calls_door,
# same_calls_reads) is the same program making, in the same order, every
# system call a run makes, linked -static-pie as the door is. Times are
# paired runs in one board directory, in alternating order; a figure is the
# median of the pairs' ratios (or differences), its spread the
# interquartile range of those.
#   1. whole run, a local caller, nothing shown, alarm 0: callroll / floor
#      at most 1.08 with 24 kept callers, at most 1.10 with 9999;
#   2. a caller on the excluded list (the run ends after the drop file):
#      callroll / the floor for those reads (bench/minimal_reads) at most 1.10;
#   3. growth: (cost over the floor at 9999 - at 25) / 9974 at most 30 ns
#      per entry;
#   4. callroll / the same-calls floor at most 1.03 at 25 and 9999 callers,
#      1.06 for the excluded caller;
#   5. peak resident size at 9999 callers at most the floor's plus 512 KiB,
#      taken by a small static launcher (bench/peak_rss);
#   6. callroll-view on the 9999 callers' colour bulletin, the whole
#      process: at most 5 ms for the terminal text and for JSON, 10 ms for
#      HTML (the median time, its interquartile range beside it);
#   and the bulletins' bytes: not timed here, but checked by the test
#   RunBulletins.BothBulletinsHoldTheFormatsBytes on every build.
# Also what the floor costs linked -static-pie, what starting a program
# costs before any work (empty static C, the same -static-pie, next-to-empty
# C++ -static-pie, callroll --version), the CPU time of a wait for a key,
# and the library's cost per entry.
#
# Every program is copied afresh just before it is timed: on this kind of
# machine a copy whose pages sat idle for minutes runs measurably slower
# than one just written. Builds with the release preset (link-time
# optimisation, linked statically as a position-independent executable)
# into $CALLROLL_BENCH_BUILD (default build-bench beside the sources), with
# at most 4 jobs. Needs Google Benchmark (libbenchmark-dev) for the library
# figures; uses hyperfine as well when present.
# CALLROLL_BENCH_RUNS sets the number of paired runs (default 400);
# CALLROLL_BENCH_DOOR and CALLROLL_BENCH_VIEWER name other builds of the door
# and the viewer to time against the same floors (an earlier commit's, for
# figures before and after a change), by default those built here.
set -euo pipefail

repo="$(cd "$(dirname "$0")/.." && pwd)"
build="${CALLROLL_BENCH_BUILD:-$repo/build-bench}"
runs="${CALLROLL_BENCH_RUNS:-400}"
door="${CALLROLL_BENCH_DOOR:-$build/callroll}"
viewer="${CALLROLL_BENCH_VIEWER:-$build/src/viewer/callroll-view}"
rss_runs=50

(cd "$repo" && cmake --preset release -B "$build" -DCALLROLL_BENCHMARKS=ON \
  -DCALLROLL_TESTS=OFF >/dev/null)
cmake --build "$build" -j 4 --target callroll callroll-view callroll_library_bench make_bulletin \
  minimal_door minimal_reads minimal_door_pie minimal_reads_pie same_calls_door same_calls_reads \
  paired_runs peak_rss wait_cpu empty_static empty_static_pie empty_cxx >/dev/null
tools="$build/bench"
# shellcheck source=bench/boards.sh
source "$repo/bench/boards.sh"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"

# fresh NAME: a copy of the program NAME made just now, printed as its path.
fresh() {
  local source="$tools/$1"
  [[ $1 == callroll ]] && source="$door"
  [[ $1 == callroll-view ]] && source="$viewer"
  rm -f "$work/bin/$1"
  cp "$source" "$work/bin/$1"
  echo "$work/bin/$1"
}

# pairs OUT BOARD FIRST SECOND [ARGUMENT...]: paired runs of two fresh
# copies, the ARGUMENTs given to the second.
pairs() {
  local out="$1" dir="$2" first second
  first="$(fresh "$3")"
  second="$(fresh "$4")"
  shift 4
  "$tools/paired_runs" "$runs" "$work/$dir" "$first" "$second" "$@" >"$work/$out"
}

figure() { awk -v key="$1" '$1 == key { print $2 }' "$work/$2"; }
# ratio OUT: the median ratio and its interquartile range.
ratio() {
  printf '%s (IQR %s-%s)' "$(figure median_pair_ratio "$1")" \
    "$(figure lower_quartile_pair_ratio "$1")" "$(figure upper_quartile_pair_ratio "$1")"
}
verdict() { awk -v v="$1" -v limit="$2" 'BEGIN { print (v <= limit ? "met" : "MISSED") }'; }
load() { cut -d' ' -f1-3 /proc/loadavg; }

echo "CALLROLL performance, $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) CPUs, $(uname -r)"
echo "load average at the start: $(load)"
echo

board "$work/board-25" 25 N COM0:
board "$work/board-9999" 9999 N COM0:
board "$work/excluded" 25 N COM0: 20
for size in 25 9999; do
  pairs "floor-$size" "board-$size" minimal_door callroll
  pairs "calls-$size" "board-$size" minimal_door same_calls_door
  pairs "over-calls-$size" "board-$size" same_calls_door callroll
done
pairs floor-excluded excluded minimal_reads callroll
pairs calls-excluded excluded minimal_reads same_calls_reads
pairs over-calls-excluded excluded same_calls_reads callroll
pairs floor-pie-9999 board-9999 minimal_door minimal_door_pie
pairs floor-pie-excluded excluded minimal_reads minimal_reads_pie
pairs image-pie excluded empty_static empty_static_pie
pairs image-cxx excluded empty_static_pie empty_cxx
pairs image-door excluded empty_cxx callroll --version
pairs image-whole excluded empty_static callroll --version
for format in text json html; do
  case $format in
    text) pairs "view-$format" board-9999 empty_static callroll-view CALLERS.ANS ;;
    *) pairs "view-$format" board-9999 empty_static callroll-view "--$format" CALLERS.ANS ;;
  esac
done
echo "load average after the timing: $(load)"
echo

echo "Paired runs ($runs pairs each): median times, median ratio (interquartile range)"
for row in "25 floor-25 calls-25 over-calls-25" "9999 floor-9999 calls-9999 over-calls-9999" \
  "excluded floor-excluded calls-excluded over-calls-excluded"; do
  read -r name floor calls over <<<"$row"
  printf '  %-8s floor %7s ms, callroll %7s ms, ratio %s\n' "$name" \
    "$(figure first_median_ms "$floor")" "$(figure second_median_ms "$floor")" "$(ratio "$floor")"
  printf '  %-8s same calls alone over the floor %s; callroll over the same calls %s\n' "" \
    "$(ratio "$calls")" "$(ratio "$over")"
done
if command -v hyperfine >/dev/null; then
  echo "  hyperfine, 9999 callers:"
  (cd "$work/board-9999" && hyperfine -N --style basic --warmup 5 --runs 100 \
    "$(fresh minimal_door)" "$(fresh callroll)" 2>&1 | sed 's/^/  /')
fi
echo

# Peak resident sizes, each program started afresh by the static launcher.
floor_rss="$work/rss-floor"
callroll_rss="$work/rss-callroll"
"$tools/peak_rss" "$rss_runs" "$work/board-9999" "$(fresh minimal_door)" >"$floor_rss"
"$tools/peak_rss" "$rss_runs" "$work/board-9999" "$(fresh callroll)" >"$callroll_rss"
floor_kib="$(awk '$1 == "max_rss_kib" { print $2 }' "$floor_rss")"
callroll_kib="$(awk '$1 == "max_rss_kib" { print $2 }' "$callroll_rss")"
launcher_kib="$(awk '$1 == "launcher_rss_kib" { print $2 }' "$callroll_rss")"

over_25="$(figure median_pair_difference_us floor-25)"
over_9999="$(figure median_pair_difference_us floor-9999)"
slope="$(awk -v a="$over_25" -v b="$over_9999" 'BEGIN { printf "%.1f", (b - a) * 1000 / 9974 }')"
# The slope's spread: the same figure from the quartiles of the differences.
slope_low="$(awk -v a="$(figure upper_quartile_pair_difference_us floor-25)" \
  -v b="$(figure lower_quartile_pair_difference_us floor-9999)" \
  'BEGIN { printf "%.1f", (b - a) * 1000 / 9974 }')"
slope_high="$(awk -v a="$(figure lower_quartile_pair_difference_us floor-25)" \
  -v b="$(figure upper_quartile_pair_difference_us floor-9999)" \
  'BEGIN { printf "%.1f", (b - a) * 1000 / 9974 }')"

# row NAME MEASURED LIMIT VALUE: one target's line.
row() { printf '  %-44s %-36s %-9s %s\n' "$1" "$2" "$3" "$(verdict "$4" "${3#<= }")"; }
echo "Targets"
printf '  %-44s %-36s %-9s %s\n' target "measured (spread)" limit verdict
row "1. whole run, 25 callers (24 kept)" "$(ratio floor-25)" "<= 1.08" \
  "$(figure median_pair_ratio floor-25)"
row "1. whole run, 9999 callers" "$(ratio floor-9999)" "<= 1.10" \
  "$(figure median_pair_ratio floor-9999)"
row "2. excluded caller" "$(ratio floor-excluded)" "<= 1.10" \
  "$(figure median_pair_ratio floor-excluded)"
row "3. growth, ns per entry" "$slope (quartiles $slope_low to $slope_high)" "<= 30" "$slope"
for size in 25 9999 excluded; do
  limit=1.03
  [[ $size == excluded ]] && limit=1.06
  row "4. over the same-calls floor, $size" "$(ratio "over-calls-$size")" "<= $limit" \
    "$(figure median_pair_ratio "over-calls-$size")"
done
row "5. peak resident size at 9999, KiB" \
  "$callroll_kib, floor $floor_kib (launcher $launcher_kib)" "<= $((floor_kib + 512))" \
  "$callroll_kib"
for format in text json html; do
  limit=5
  [[ $format == html ]] && limit=10
  row "6. callroll-view, 9999 callers, $format, ms" \
    "$(figure second_median_ms "view-$format") (IQR $(figure second_lower_quartile_ms \
      "view-$format")-$(figure second_upper_quartile_ms "view-$format"))" "<= $limit" \
    "$(figure second_median_ms "view-$format")"
done
printf '  %-44s %s\n' "bulletins' bytes" "the test RunBulletins.BothBulletinsHoldTheFormatsBytes"
printf '  %-44s over the floor %s us at 25, %s us at 9999 (median differences)\n' "" \
  "$over_25" "$over_9999"
echo

# difference OUT: the median difference and its interquartile range, in us.
difference() {
  printf '%6s us (IQR %s to %s)' "$(figure median_pair_difference_us "$1")" \
    "$(figure lower_quartile_pair_difference_us "$1")" \
    "$(figure upper_quartile_pair_difference_us "$1")"
}
echo "The floor linked -static-pie as the door is, over the floor linked statically"
printf '  %-52s %s\n' "9999 callers" "$(difference floor-pie-9999)"
printf '  %-52s %s\n' "the excluded caller's reads" "$(difference floor-pie-excluded)"
echo

echo "Before any work: what starting a program costs over an empty static C program"
printf '  %-52s %s\n' "linked as a position-independent executable" "$(difference image-pie)"
printf '  %-52s %s\n' "then C++ (a string, an exception caught)" "$(difference image-cxx)"
printf '  %-52s %s\n' "then the door's own image (callroll --version)" "$(difference image-door)"
printf '  %-52s %s\n' "the door's image in all, paired on its own" "$(difference image-whole)"
printf '  %-52s %s us at 25, %s us excluded\n' "room target 4 leaves over the same calls" \
  "$(awk -v t="$(figure first_median_ms over-calls-25)" 'BEGIN { printf "%.0f", t * 30 }')" \
  "$(awk -v t="$(figure first_median_ms over-calls-excluded)" 'BEGIN { printf "%.0f", t * 60 }')"
echo

echo "Waiting: CPU time while a run waits 3 seconds for a key, 25 callers (at most 5 ms)"
for caller in local remote; do
  port=COM0:
  [[ $caller == remote ]] && port=COM1:
  board "$work/wait-$caller" 25 Y "$port"
  "$tools/wait_cpu" "$(fresh callroll)" "$work/wait-$caller" "$caller" 3 >"$work/wait-$caller.out"
  cpu="$(figure wait_cpu_ms "wait-$caller.out")"
  printf '  %-6s caller: %s ms (%s)\n' "$caller" "$cpu" "$(verdict "$cpu" 5)"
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
    printf "  %4d entries: %10.0f ns in all, %6.1f ns per entry\n", entries, $4 * scale,
      $4 * scale / entries
  }' "$work/library.csv"
echo "load average at the end: $(load)"
