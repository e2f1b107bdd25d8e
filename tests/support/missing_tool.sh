# Sourced by the shell tests: how a test that needs an installed tool ends
# when the tool is missing. Skipped (exit 77, which ctest counts as a skip)
# with the reason; failed where CALLROLL_REQUIRE_TOOLS=1 (CI, which installs
# every tool, so that a tool removed from under the suite is a failure and
# not a silent skip).
missing_tool() {
  if [[ "${CALLROLL_REQUIRE_TOOLS:-}" == 1 ]]; then
    echo "FAILED: $* (CALLROLL_REQUIRE_TOOLS=1)"
    exit 1
  fi
  echo "SKIPPED: $*"
  exit 77
}
