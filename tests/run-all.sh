#!/usr/bin/env bash
# Every check the project has: the tests in the development build, the same
# tests under AddressSanitizer and UndefinedBehaviorSanitizer, then a short
# run of each fuzz target (the one step that needs clang). Builds, tests and
# checks run CMAKE_BUILD_PARALLEL_LEVEL jobs at once, one per CPU when it is
# unset.
set -euo pipefail
cd "$(dirname "$0")/.."
export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
export CTEST_PARALLEL_LEVEL="$CMAKE_BUILD_PARALLEL_LEVEL"
cmake --workflow --preset ci
cmake --workflow --preset ci-asan
fuzz/run.sh 20000
