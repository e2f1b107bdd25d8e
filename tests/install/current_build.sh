# Sourced by the tests that run cpack on the build tree. cpack builds the
# tree first, and a tree that is not up to date (a source edited, or a
# commit made since the last build, which changes the version every
# program carries) would be rebuilt under the other tests running on it at
# the same time. Such a tree fails the test at once, saying why.
require_current_build() {
  if ! cmake --build "$1" -- -n 2>/dev/null | grep -q "no work to do"; then
    echo "FAILED: $1 is not up to date; build it before the tests (a cpack here would rebuild the programs under the other tests)"
    exit 1
  fi
}
