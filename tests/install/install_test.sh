#!/usr/bin/env bash
# `cmake --install` of the build tree into a fresh prefix: the door and the
# viewer in bin/, their manual pages compressed in share/man/man1/, the
# guide, copyright, changelog and examples in share/doc/callroll/, the bash
# completion of both in share/bash-completion/completions/, and the pages
# render with `man -l`.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../support/missing_tool.sh"
build="$1"
command -v man >/dev/null || missing_tool "man (man-db) is not installed"

prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

fail() { echo "FAILED: $*"; exit 1; }
[ -x "$prefix/bin/callroll" ] || fail "bin/callroll is missing or not executable"
[ -x "$prefix/bin/callroll-view" ] || fail "bin/callroll-view is missing or not executable"
for file in sysop-guide.md copyright changelog.gz; do
  [ -f "$prefix/share/doc/callroll/$file" ] || fail "share/doc/callroll/$file is missing"
done
gzip -t "$prefix/share/doc/callroll/changelog.gz" || fail "the changelog is not gzip data"
for file in examples/socket-board.py examples/web-page-wrapper.sh examples/board/callroll.cfg; do
  [ -f "$prefix/share/doc/callroll/$file" ] || fail "share/doc/callroll/$file is missing"
done
# A board runs the connect-back wrapper itself: it must be executable.
[ -x "$prefix/share/doc/callroll/examples/connect-back-wrapper.sh" ] ||
  fail "share/doc/callroll/examples/connect-back-wrapper.sh is missing or not executable"
for program in callroll callroll-view; do
  completion="$prefix/share/bash-completion/completions/$program"
  [ -f "$completion" ] || fail "share/bash-completion/completions/$program is missing"
  bash -c 'source "$1" && complete -p "$2"' - "$completion" "$program" >/dev/null ||
    fail "the completion installed as $program does not complete it"
done

# The installed door runs: with no configuration it shows its configuration screen.
board="$prefix/board"
mkdir "$board"
screen="$(cd "$board" && "$prefix/bin/callroll" </dev/null)"
grep -q "Something is WRONG with  CALLROLL.CFG." <<<"$screen" ||
  fail "the installed door did not show its configuration screen"

# One version everywhere: the door's --version, the viewer's and the pages' header.
version="$("$prefix/bin/callroll" --version)"
# The release, and from a git checkout the commit: +git<commits>.<hash>.
[[ "$version" =~ ^callroll\ [0-9]+\.[0-9]+\.[0-9]+(\+git[0-9]+\.[0-9a-f]{7,})?$ ]] ||
  fail "--version printed '$version'"
[ "$("$prefix/bin/callroll-view" --version)" = "callroll-view ${version#callroll }" ] ||
  fail "callroll-view --version printed '$("$prefix/bin/callroll-view" --version)'"
for page in callroll callroll-view; do
  zgrep -q "\"CALLROLL ${version#callroll }\"" "$prefix/share/man/man1/$page.1.gz" ||
    fail "the page of $page does not carry ${version#callroll }"
done

# groff's warnings go to standard error; a sound page has none.
render() {
  local page="$prefix/share/man/man1/$1.1.gz"
  [ -f "$page" ] || fail "share/man/man1/$1.1.gz is missing"
  MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -l "$page" 2>"$prefix/warnings"
  [ ! -s "$prefix/warnings" ] || fail "man reported on $1: $(cat "$prefix/warnings")"
}
rendered="$(render callroll)"
for heading in NAME SYNOPSIS DESCRIPTION FILES "CONFIGURATION FILE" "DROP FILE" "ERROR LOG" \
               "SEE ALSO"; do
  grep -q "^$heading" <<<"$rendered" || fail "the rendered page lacks the section $heading"
done
grep -q "callroll - last-callers door" <<<"$rendered" || fail "the NAME line is not rendered"
grep -q -- "--check" <<<"$rendered" || fail "the page does not describe --check"
viewer="$(render callroll-view)"
grep -q "callroll-view - show a CALLROLL bulletin" <<<"$viewer" ||
  fail "the viewer's NAME line is not rendered"
echo "installed and rendered: $(wc -l <<<"$rendered") and $(wc -l <<<"$viewer") lines"
