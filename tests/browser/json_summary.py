#!/usr/bin/env python3
"""Reads the list callroll-view --json wrote with Python's own JSON parser and
prints it in a summary the tests compare with the list they built: the
version, the board and the count on the first line, then one line for each
caller, its fields joined by "|". Fails on any field missing or unknown, and
on an "updated" that is not the bulletin's modification time in local time,
ISO 8601 with its offset.

Usage: json_summary.py LIST.json BULLETIN
"""

import datetime
import json
import os
import sys

TOP = {"version", "board", "updated", "count", "callers"}
CALLER = {"name", "place", "date", "time", "columns", "colour"}


def main() -> int:
    with open(sys.argv[1], encoding="utf-8") as file:
        data = json.load(file)
    if set(data) != TOP:
        sys.exit(f"top-level fields {sorted(data)}")
    modified = datetime.datetime.fromtimestamp(int(os.stat(sys.argv[2]).st_mtime)).astimezone()
    if data["updated"] != modified.isoformat(timespec="seconds"):
        sys.exit(f"updated {data['updated']!r}, the bulletin's time {modified.isoformat()}")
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
