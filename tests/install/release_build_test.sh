#!/usr/bin/env bash
# A packager's build: the release preset on a copy of the source tree where
# CMake is told that GoogleTest and Google Benchmark are absent, with g++
# alone. The door and the viewer build, no test is configured, and
# `cmake --install` puts the door and its manual page in the prefix.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../support/missing_tool.sh"
source="$1"
command -v g++ >/dev/null || missing_tool "g++ is not installed"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
tree="$work/callroll"
mkdir "$tree"
tar -C "$source" --exclude='./.git' --exclude='./build*' -cf - . | tar -C "$tree" -xf -

fail() { echo "FAILED: $*"; exit 1; }
(cd "$tree" && cmake --preset release -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON \
  -DCALLROLL_PACKAGE_MAINTAINER="Release Test <release-test@example.org>" \
  >"$work/configure.log" 2>&1) || { cat "$work/configure.log"; fail "the release preset did not configure"; }
grep -q "^CALLROLL_TESTS:BOOL=OFF$" "$tree/build-release/CMakeCache.txt" ||
  fail "the tests were configured without GoogleTest"
cmake --build "$tree/build-release" --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" \
  >"$work/build.log" 2>&1 ||
  { tail -40 "$work/build.log"; fail "the release build failed"; }
if grep -q "warning:" "$work/build.log"; then
  grep -B2 -A4 "warning:" "$work/build.log"
  fail "the release build warned"
fi

prefix="$work/prefix"
cmake --install "$tree/build-release" --prefix "$prefix" >/dev/null
[ -x "$prefix/bin/callroll" ] || fail "bin/callroll is missing or not executable"
[ -x "$prefix/bin/callroll-view" ] || fail "bin/callroll-view is missing or not executable"
[ -f "$prefix/share/man/man1/callroll.1.gz" ] || fail "the manual page is missing"
# Without git the version is the release alone.
release="$(sed -n 's/^project(callroll VERSION \([0-9.]*\) .*/\1/p' "$tree/CMakeLists.txt")"
[ "$("$prefix/bin/callroll" --version)" = "callroll $release" ] ||
  fail "without git, --version printed '$("$prefix/bin/callroll" --version)', not release $release"

# The installed door does a call on the example board.
board="$work/board"
cp -r "$source/examples/board" "$board"
(cd "$board" && "$prefix/bin/callroll" </dev/null >/dev/null)
[ -s "$board/CALLERS.ANS" ] && [ -s "$board/CALLERS.ASC" ] || fail "the call wrote no bulletins"
# The package the guide has sysops make of this build passes lintian.
if command -v cpack >/dev/null && command -v lintian >/dev/null && command -v dpkg-shlibdeps >/dev/null; then
  (cd "$tree/build-release" && cpack >"$work/cpack.log" 2>&1) ||
    { cat "$work/cpack.log"; fail "cpack made no package of the release build"; }
  packages=("$tree"/build-release/callroll_*.deb)
  [ -f "${packages[0]}" ] || fail "no callroll_*.deb in build-release"
  lintian --fail-on error,warning "${packages[0]}" >"$work/lintian.log" 2>&1 ||
    { grep -v "root privileges" "$work/lintian.log"; fail "lintian found errors or warnings in the release package"; }
  echo "lintian: the release package has no errors and no warnings"
else
  echo "cpack, dpkg-shlibdeps or lintian missing: the release package is not checked"
fi
echo "release build without test tools: installed and ran"
