#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, ASan, UBSan) and runs each
# for a fixed number of inputs, starting from its seed corpus in
# fuzz/corpus/<target>/. A finding stops the script with a non-zero status;
# the input that caused it is saved in the build directory under findings/.
#
#   fuzz/run.sh [runs] [build-dir]
#
# runs: inputs per target, 20000 by default (the CI run, well under a minute
# in all). build-dir: build-fuzz in the repository by default. The seed
# corpora are only read: what a run learns goes to build-dir/corpus/<target>/,
# which starts empty each time so that every run is alike. The build runs
# CMAKE_BUILD_PARALLEL_LEVEL jobs (one per CPU when it is unset).
set -euo pipefail
cd "$(dirname "$0")/.."

runs="${1:-20000}"
build="${2:-build-fuzz}"
targets=(config_fuzzer drop_file_fuzzer history_fuzzer caller_list_fuzzer telnet_fuzzer)

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCALLROLL_FUZZ=ON -DCALLROLL_TESTS=OFF >/dev/null
cmake --build "$build" --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" --target "${targets[@]}"

export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"
for target in "${targets[@]}"; do
  seeds="fuzz/corpus/${target%_fuzzer}"
  learned="$build/corpus/$target"
  findings="$build/findings/$target"
  rm -rf "$learned"
  mkdir -p "$learned" "$findings"
  echo "== $target: $runs runs"
  "$build/fuzz/$target" -runs="$runs" -max_len=16384 -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$findings/" "$learned" "$seeds"
done
