#!/usr/bin/env bash
# Every check the project has: the tests in the development build, the same
# tests under AddressSanitizer and UndefinedBehaviorSanitizer, and a short
# run of each fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --workflow --preset ci
cmake --workflow --preset ci-asan
if [ -x fuzz/run.sh ]; then
  fuzz/run.sh 20000
fi
