#!/usr/bin/env python3
"""Fails when a source file includes a header of a folder it may not use.

The folders of src/ form layers; each may include only the headers of the
folders listed for it below (its own included). Tests beside their code follow
their folder's rule and may also reach the test helpers and the Linux layer.
Only main.cc and the tests reach src/platform/linux/.

    check_includes.py [source root]
"""

import pathlib
import re
import sys

ALLOWED = {
    "core": {"core"},
    "platform": {"core", "platform"},
    "platform/linux": {"core", "platform", "platform/linux"},
    "config": {"core", "config"},
    "bulletin": {"core", "platform", "config", "bulletin"},
    "display": {"core", "platform", "config", "bulletin", "display"},
    "failure": {"core", "platform", "config", "bulletin", "failure"},
    "run": {"core", "platform", "config", "bulletin", "display", "failure", "run"},
    "check": {"core", "platform", "config", "bulletin", "check"},
    "viewer": {"core", "viewer"},
}
TEST_EXTRAS = {"fakes", "support", "platform/linux"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def folder_of(path: pathlib.Path, src: pathlib.Path) -> str:
    parts = path.relative_to(src).parent.parts
    if parts[:2] == ("platform", "linux"):
        return "platform/linux"
    return parts[0] if parts else ""


def header_folder(include: str) -> str:
    if include.startswith("platform/linux/"):
        return "platform/linux"
    return include.split("/", 1)[0] if "/" in include else ""


def main() -> int:
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
    src = root / "src"
    faults = []
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cc") or path.name == "main.cc" and path.parent == src:
            continue
        folder = folder_of(path, src)
        if folder not in ALLOWED:
            faults.append(f"{path.relative_to(root)}: folder {folder!r} has no place in the layers")
            continue
        allowed = set(ALLOWED[folder])
        if path.stem.endswith("_test"):
            allowed |= TEST_EXTRAS
        for include in INCLUDE.findall(path.read_text(encoding="utf-8", errors="replace")):
            used = header_folder(include)
            if used and used not in allowed:
                faults.append(f"{path.relative_to(root)}: includes {include}, "
                              f"but {folder} may not use {used}")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
