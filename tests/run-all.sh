#!/usr/bin/env bash
# Every check the project has: a short run of each fuzz target, the tests in
# the development build, and the same tests under AddressSanitizer and
# UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
fuzz/run.sh 20000
cmake --workflow --preset ci
cmake --workflow --preset ci-asan
