#!/usr/bin/env bash
# `cmake --install` of the build tree into a fresh prefix: the door in bin/,
# its manual page in share/man/man1/, and the page renders with `man -l`.
set -euo pipefail
build="$1"
command -v man >/dev/null || { echo "SKIPPED: man (man-db) is not installed"; exit 77; }

prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

fail() { echo "FAILED: $*"; exit 1; }
[ -x "$prefix/bin/callroll" ] || fail "bin/callroll is missing or not executable"
page="$prefix/share/man/man1/callroll.1"
[ -f "$page" ] || fail "share/man/man1/callroll.1 is missing"
[ -f "$prefix/share/doc/callroll/sysop-guide.md" ] || fail "the sysop guide is missing"

# The installed door runs: with no configuration it shows its configuration screen.
board="$prefix/board"
mkdir "$board"
screen="$(cd "$board" && "$prefix/bin/callroll" </dev/null)"
grep -q "Something is WRONG with  CALLROLL.CFG." <<<"$screen" ||
  fail "the installed door did not show its configuration screen"

# One version everywhere: the door's --version and the page's header.
version="$("$prefix/bin/callroll" --version)"
[[ "$version" =~ ^callroll\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "--version printed '$version'"
grep -q "\"CALLROLL ${version#callroll }\"" "$page" || fail "the page does not carry ${version#callroll }"

# groff's warnings go to standard error; a sound page has none.
rendered="$(MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -l "$page" 2>"$prefix/warnings")"
[ ! -s "$prefix/warnings" ] || fail "man reported: $(cat "$prefix/warnings")"
for heading in NAME SYNOPSIS DESCRIPTION FILES "CONFIGURATION FILE" "DROP FILE" "ERROR LOG" \
               "SEE ALSO"; do
  grep -q "^$heading" <<<"$rendered" || fail "the rendered page lacks the section $heading"
done
grep -q "callroll - last-callers door" <<<"$rendered" || fail "the NAME line is not rendered"
echo "installed and rendered: $(wc -l <<<"$rendered") lines"
