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

(cd "$repo" && cmake --preset release -B "$build" -DCALLROLL_BENCHMARKS=ON \
  -DCALLROLL_TESTS=OFF >/dev/null)
cmake --build "$build" -j 4 --target callroll node_load >/dev/null

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$build/callroll" "$work/callroll"
board="$work/board"
mkdir -p "$board/shared"

# A full list of 9999 holds every call of the run; more would push callers
# off the end and hide a loss.
for node in $(seq 1 "$nodes"); do
  dir="$board/node$node"
  mkdir "$dir"
  if [[ $naming == mixed ]] && ((node % 2)); then
    ln -s ../shared/CALLERS.ANS "$dir/CALLERS.ANS"
    ln -s ../shared/CALLERS.ASC "$dir/CALLERS.ASC"
    plain=CALLERS.ASC colour=CALLERS.ANS
  else
    plain=../shared/CALLERS.ASC colour=../shared/CALLERS.ANS
  fi
  printf '%s\r\n' "Load Board" DOOR.SYS "$plain" "$colour" "" 9999 1 1 0 N 1 1 N N 2 "" N \
    >"$dir/callroll.cfg"
done
for line in $(seq 1 52); do
  case $line in
    1) echo COM0: ;; 2) echo 38400 ;; 4) echo 1 ;; 5) echo 38400 ;;
    10) echo "LOAD CALLER" ;; 11) echo "SPRINGFIELD, IL" ;; 15) echo 20 ;;
    20) echo GR ;; 28 | 29) echo 0 ;; *) echo ;;
  esac
done | sed 's/$/\r/' >"$board/DOOR.SYS.template"

echo "CALLROLL under load, $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) CPUs, $nodes nodes ($naming) for $seconds s"
echo "load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
"$build/bench/node_load" "$work/callroll" "$board" "$nodes" "$seconds" "$work/called" \
  | tee "$work/figures"

calls=$(awk '$1 == "calls" { print $2 }' "$work/figures")
if ((calls > 9999)); then
  echo "more calls than the list holds: shorten the run to tell callers lost" >&2
  exit 1
fi
sort "$work/called" >"$work/called.sorted"
for bulletin in CALLERS.ANS CALLERS.ASC; do
  grep -ao 'LOAD [0-9]* CALL [0-9]*' "$board/shared/$bulletin" | sort >"$work/listed"
  echo "lost_from_$bulletin $(comm -23 "$work/called.sorted" "$work/listed" | wc -l)"
done
errors=0
for log in "$board"/node*/CALLROLL.Err; do [[ -e $log ]] && errors=$((errors + $(wc -l <"$log"))); done
echo "error_log_lines $errors"
