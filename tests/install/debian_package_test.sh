#!/usr/bin/env bash
# `cpack` on the build tree makes a .deb whose metadata names the package,
# its version, the maintainer the build was configured with, section and
# library dependencies, and whose files are the installed ones under /usr,
# the binaries stripped.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../support/missing_tool.sh"
source "$(dirname "${BASH_SOURCE[0]}")/current_build.sh"
build="$1"
for tool in cpack dpkg-deb dpkg-shlibdeps; do
  command -v "$tool" >/dev/null || missing_tool "$tool is not installed"
done

out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
require_current_build "$build"
(cd "$build" && cpack -G DEB -B "$out" >"$out/cpack.log" 2>&1) || { cat "$out/cpack.log"; exit 1; }
packages=("$out"/callroll_*.deb)
[ -f "${packages[0]}" ] || { echo "FAILED: no callroll_*.deb in $(ls "$out")"; exit 1; }
deb="${packages[0]}"

fail() { echo "FAILED: $*"; exit 1; }
version="$(sed -n 's/^CALLROLL_VERSION:INTERNAL=//p' "$build/CMakeCache.txt")"
maintainer="$(sed -n 's/^set(CPACK_DEBIAN_PACKAGE_MAINTAINER "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")"
info="$(dpkg-deb -I "$deb")"
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = callroll ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', not $version"
[ -n "$maintainer" ] && [ "$(field Maintainer)" = "$maintainer" ] ||
  fail "Maintainer is '$(field Maintainer)', not the configured '$maintainer'"
[ "$(field Section)" = comm ] || fail "Section is '$(field Section)'"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture is '$(field Architecture)'"
grep -q "libc6" <<<"$(field Depends)" || fail "Depends lacks libc6: '$(field Depends)'"
[ "$(field Recommends)" = bash-completion ] || fail "Recommends is '$(field Recommends)'"
grep -q "^ Description: last-callers door for bulletin-board systems" <<<"$info" ||
  fail "the description's first line is wrong"

contents="$(dpkg-deb -c "$deb")"
for file in ./usr/bin/callroll ./usr/bin/callroll-view ./usr/share/man/man1/callroll.1.gz \
            ./usr/share/man/man1/callroll-view.1.gz ./usr/share/doc/callroll/sysop-guide.md \
            ./usr/share/doc/callroll/copyright ./usr/share/doc/callroll/changelog.gz \
            ./usr/share/doc/callroll/examples/socket-board.py \
            ./usr/share/bash-completion/completions/callroll \
            ./usr/share/bash-completion/completions/callroll-view; do
  grep -q " $file\$" <<<"$contents" || fail "the package lacks $file"
done
grep -q -- "-rwxr-xr-x root/root .* ./usr/bin/callroll\$" <<<"$contents" ||
  fail "usr/bin/callroll is not an executable owned by root"
dpkg-deb -x "$deb" "$out/root"
if command -v file >/dev/null; then
  for binary in callroll callroll-view; do
    file "$out/root/usr/bin/$binary" | grep -q ", stripped" || fail "usr/bin/$binary is not stripped"
  done
fi

echo "package $(basename "$deb") checked"
