#!/usr/bin/env bash
# The .deb that `cpack` makes of the build tree passes lintian, Debian's
# package checker, without an error or a warning.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../support/missing_tool.sh"
source "$(dirname "${BASH_SOURCE[0]}")/current_build.sh"
build="$1"
for tool in cpack dpkg-shlibdeps lintian; do
  command -v "$tool" >/dev/null || missing_tool "$tool is not installed"
done

# A package needs a maintainer with an address; a build that knows none
# (no CALLROLL_PACKAGE_MAINTAINER, DEBFULLNAME and DEBEMAIL, or git identity)
# cannot make a package fit for Debian.
maintainer="$(sed -n 's/^set(CPACK_DEBIAN_PACKAGE_MAINTAINER "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")"
grep -q '<[^>]*@[^>]*>$' <<<"$maintainer" ||
  { echo "SKIPPED: no package maintainer configured ('$maintainer'): set CALLROLL_PACKAGE_MAINTAINER"; exit 77; }

out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
require_current_build "$build"
(cd "$build" && cpack -G DEB -B "$out" >"$out/cpack.log" 2>&1) || { cat "$out/cpack.log"; exit 1; }
packages=("$out"/callroll_*.deb)
[ -f "${packages[0]}" ] || { echo "FAILED: no callroll_*.deb in $(ls "$out")"; exit 1; }

if ! lintian --fail-on error,warning "${packages[0]}" >"$out/lintian.log" 2>&1; then
  echo "FAILED: lintian found:"
  grep -v "root privileges" "$out/lintian.log"
  exit 1
fi
echo "lintian: $(basename "${packages[0]}") has no errors and no warnings"
grep -v "root privileges" "$out/lintian.log" || true
