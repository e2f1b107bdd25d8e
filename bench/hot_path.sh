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
import bisect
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

# The input sections of the program's code, from the link map: each one's
# name, address, size and the object it came from.
sections = []
pending = None  # a section whose name stands on a line of its own
for line in open(map_path, errors="replace"):
    whole = re.match(r"^ (\.text\S*)\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S+)\s*$", line)
    named = re.match(r"^ (\.text\S*)\s*$", line)
    placed = re.match(r"^\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S+)\s*$", line)
    if whole:
        sections.append((int(whole.group(2), 16), int(whole.group(3), 16), whole.group(1),
                         whole.group(4)))
    elif named:
        pending = named.group(1)
        continue
    elif pending and placed:
        sections.append((int(placed.group(1), 16), int(placed.group(2), 16), pending,
                         placed.group(3)))
    pending = None
sections = sorted(section for section in sections if section[1] > 0)
starts = [section[0] for section in sections]

# Each function's address, from the program's symbols, local ones and the
# resolvers of indirect functions (the start runs each one) too: a
# function callgrind names by an alias, a local name or its address is
# found by where it lies, not by how the map spells it.
address_of = {}
for entry in subprocess.run(["nm", "--defined-only", binary_path], capture_output=True,
                            text=True).stdout.splitlines():
    fields = entry.split()
    if len(fields) == 3 and fields[1] in "tTwWi":
        address_of.setdefault(fields[2], int(fields[0], 16))

def section_of(function):
    function = re.sub(r"'\d+$", "", function)  # a recursion's depth
    if function == "(below main)":
        function = "__libc_start_main_impl"
    if re.match(r"0x[0-9a-f]+$", function):
        address = int(function, 16)
    elif function in address_of:
        address = address_of[function]
    else:
        return None
    at = bisect.bisect_right(starts, address) - 1
    if at < 0 or address >= sections[at][0] + sections[at][1]:
        return None
    return sections[at]

def pattern(section):
    # A member of an archive by the archive's and the member's names; a
    # function of its own section (the link-time optimiser's objects are
    # temporary files) by the section's name alone; any other object by its
    # file's name.
    _, _, name, origin = section
    member = re.match(r".*/([^/]+\.a)\(([^)]+)\)$", origin)
    if member:
        return "*%s:%s(%s)" % (member.group(1), member.group(2), name)
    if name != ".text":
        return "*(%s)" % name
    return "*%s(%s)" % (origin.rsplit("/", 1)[-1], name)

# What a run executes that callgrind cannot see: the program's entry and
# exit, and the C library's set-up of the kernel's vDSO, which a process
# under valgrind has none of. After the profile's functions.
NATIVE_ONLY = ["_start", "_dl_new_object", "_dl_add_to_namespace_list", "_dl_debug_initialize",
               "___pthread_mutex_lock", "__pthread_mutex_unlock_usercnt", "_dl_lookup_symbol_x",
               "_dl_name_match_p", "_dl_setup_hash", "_fini"]

lines, seen = [], set()
for function in [name for name, _ in spent.most_common()] + NATIVE_ONLY:
    section = section_of(function)
    if section is None:
        continue
    entry = pattern(section)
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
