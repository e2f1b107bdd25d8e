#!/usr/bin/env python3
"""Reads the list callroll-view --json wrote with Python's own JSON parser and
prints it in a summary the tests compare with the list they built: the
version, the board and the count on the first line, then one line for each
caller, its fields joined by "|". Fails on any field missing or unknown.

Usage: json_summary.py LIST.json
"""

import json
import sys

TOP = {"version", "board", "count", "callers"}
CALLER = {"name", "place", "date", "time", "columns", "colour"}


def main() -> int:
    with open(sys.argv[1], encoding="utf-8") as file:
        data = json.load(file)
    if set(data) != TOP:
        sys.exit(f"top-level fields {sorted(data)}")
    out = [f"{data['version']}|{data['board']}|{data['count']}"]
    for caller in data["callers"]:
        if set(caller) != CALLER:
            sys.exit(f"caller fields {sorted(caller)}")
        columns = [f"{column['heading']}={column['text']}" for column in caller["columns"]]
        colour = caller["colour"]
        colour = "none" if colour is None else " ".join(str(part) for part in colour)
        out.append("|".join([caller["name"], caller["place"], caller["date"], caller["time"]]
                            + columns + [colour]))
    sys.stdout.buffer.write(("\n".join(out) + "\n").encode("utf-8"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
