#!/usr/bin/env bash
# Writes src/hot_path.ld, the linker script that lays the door's hot path
# together: every function a run executes on the benchmark's boards (25 and
# 9999 callers, an excluded caller; bench/run.sh), in the order of the
# instructions spent in each, ahead of the rest of the program's code. A
# short run then touches a few neighbouring pages of the program rather
# than pages all over it (fewer page faults, a smaller resident size).
#
# The functions come from the run's own profile: a release build of the
# door run under callgrind, its function names looked up in the link map
# (which the release build writes beside the door) to find the input
# section each lies in. The door's own code is compiled with
# -ffunction-sections in release builds, so that each function has a
# section of its own; the C library's functions lie in one section of their
# archive member each. A section that a later build names otherwise (link-
# time optimisation may number its local functions anew) is simply not
# ordered: the script only orders, it never leaves anything out.
#
# Needs valgrind and Python 3. Builds into $CALLROLL_BENCH_BUILD (default
# build-bench beside the sources) with at most 4 jobs; run it again after
# the run's code changes, and commit the script it writes.
set -euo pipefail

repo="$(cd "$(dirname "$0")/.." && pwd)"
build="${CALLROLL_BENCH_BUILD:-$repo/build-bench}"
(cd "$repo" && cmake --preset release -B "$build" -DCALLROLL_BENCHMARKS=ON \
  -DCALLROLL_TESTS=OFF >/dev/null)
cmake --build "$build" -j 4 --target callroll make_bulletin >/dev/null

tools="$build/bench"
# shellcheck source=bench/boards.sh
source "$repo/bench/boards.sh"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

board "$work/board-25" 25 N COM0:
board "$work/board-9999" 9999 N COM0:
board "$work/excluded" 25 N COM0: 20
for dir in board-25 board-9999 excluded; do
  (cd "$work/$dir" && valgrind --tool=callgrind --demangle=no \
    --callgrind-out-file="$work/$dir.callgrind" "$build/callroll" </dev/null >/dev/null 2>&1)
done

python3 - "$build/callroll" "$build/callroll.map" "$repo/src/hot_path.ld" "$work"/*.callgrind <<'PYTHON'
import collections
import re
import subprocess
import sys

binary_path, map_path, script_path, profiles = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]

# Instructions spent in each function, over all the runs.
spent = collections.Counter()
for profile in profiles:
    names = {}
    function = None
    a_call = False  # the next cost line is a call's, counted in the callee
    for line in open(profile, errors="replace"):
        line = line.rstrip("\n")
        # A function is named where it first appears, as a caller (fn=) or
        # as a callee (cfn=), and by its number after that.
        found = re.match(r"(c?)fn=\((\d+)\)(?: (.*))?$", line)
        if found:
            callee, number, name = found.groups()
            if name:
                names[number] = name
            if not callee:
                function = names.get(number)
            continue
        if line.startswith("calls="):
            a_call = True
            continue
        if re.match(r"([+-]?\d+|\*) \d+$", line):
            if function and not a_call:
                spent[function] += int(line.split()[1])
            a_call = False

# The input section each symbol of the program lies in, from the link map.
section_of = {}
section = None

def placed(section):
    # A function of its own section is known by the section's name too: the
    # map names only the global symbols, and the run's own local functions
    # (an anonymous namespace's, the optimiser's copies) are many.
    if section[0].startswith(".text."):
        section_of.setdefault(section[0][len(".text."):], tuple(section))

for line in open(map_path, errors="replace"):
    header = re.match(r"^ (\.text\S*)(?:\s+0x[0-9a-f]+\s+0x[0-9a-f]+\s+(\S+))?\s*$", line)
    if header:
        section = [header.group(1), header.group(2)]
        if section[1]:
            placed(section)
        continue
    if section and section[1] is None:
        place = re.match(r"^\s+0x[0-9a-f]+\s+0x[0-9a-f]+\s+(\S+)\s*$", line)
        if place:
            section[1] = place.group(1)
            placed(section)
            continue
    symbol = re.match(r"^\s+0x[0-9a-f]+\s+(\S+)\s*$", line)
    if symbol and section and section[1]:
        section_of.setdefault(symbol.group(1), tuple(section))
    elif not line.startswith(" "):
        section = None

# Names callgrind gives otherwise: the C library's start, a recursion's
# depth, a function without a symbol by its address.
addresses = {}
for entry in subprocess.run(["nm", "--defined-only", binary_path], capture_output=True,
                            text=True).stdout.splitlines():
    fields = entry.split()
    if len(fields) == 3:
        addresses.setdefault(int(fields[0], 16), fields[2])

def symbol_of(function):
    function = re.sub(r"'\d+$", "", function)
    if function == "(below main)":
        return "__libc_start_main_impl"
    if re.match(r"0x[0-9a-f]+$", function):
        return addresses.get(int(function, 16), function)
    return function

def pattern(name, origin):
    # A member of an archive by the archive's and the member's names; any
    # other object (the link-time optimiser's are temporary files) by the
    # section's name alone.
    member = re.match(r".*/([^/]+\.a)\(([^)]+)\)$", origin)
    if member:
        return "*%s:%s(%s)" % (member.group(1), member.group(2), name)
    return "*(%s)" % name

lines, seen = [], set()
for function, _ in spent.most_common():
    function = symbol_of(function)
    if function not in section_of:
        continue
    entry = pattern(*section_of[function])
    if entry not in seen:
        seen.add(entry)
        lines.append("    " + entry)

with open(script_path, "w") as script:
    script.write(
        "/* The door's hot path laid out together, ahead of the rest of its code:\n"
        " * written by bench/hot_path.sh from the run's own profile. */\n"
        "SECTIONS\n{\n  .text.hot_path :\n  {\n" + "\n".join(lines) + "\n  }\n}\n"
        "INSERT BEFORE .text;\n")
print("%s: %d sections of %d functions run" % (script_path, len(lines), len(spent)))
PYTHON
