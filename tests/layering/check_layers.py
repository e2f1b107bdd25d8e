#!/usr/bin/env python3
"""Fails when the tree leaves the layers of src/, which this script defines.

The folders of src/ form layers; USES below lists, for each, the folders it
may use. Three things must follow it:

- includes: a source file includes only headers of its own folder and of
  those its folder uses. Tests beside their code may also reach the test
  helpers and the Linux layer; only main.cc and the tests reach
  src/platform/linux/.
- link lines: src/<folder>/CMakeLists.txt links the folder's library with
  the libraries of exactly the folders it uses, each named, none left to
  come in through another.
- README.md: it gives the layers in the sentence this script writes from
  the table (line breaks in the README do not count).

    check_layers.py [source root]         prints each fault; status 1 when there is one
    check_layers.py --sentence            prints the README's sentence
"""

import pathlib
import re
import sys

# Each folder of src/ and the folders it uses, in the order the README gives them.
USES = {
    "core": [],
    "codec": [],
    "platform": ["core"],
    "config": ["core"],
    "bulletin": ["core", "config"],
    "display": ["core", "platform", "config", "bulletin"],
    "failure": ["core", "platform"],
    "run": ["core", "platform", "config", "bulletin", "display", "failure"],
    "check": ["core", "platform", "config", "bulletin"],
    "viewer": ["core"],
    "platform/linux/process": ["core", "platform"],
    "platform/linux/storage": ["core", "platform", "platform/linux/process"],
    "platform/linux/line": ["core", "platform", "codec", "platform/linux/process"],
    "platform/linux/console": ["core", "platform", "codec", "platform/linux/process"],
    "platform/linux": ["core", "platform", "platform/linux/process", "platform/linux/storage",
                       "platform/linux/line", "platform/linux/console"],
}
LINUX = [folder for folder in USES if folder.startswith("platform/linux")]
TEST_EXTRAS = {"fakes", "support", *LINUX}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)
LINK_LINE = re.compile(r"target_link_libraries\(\s*(callroll_\w+)([^)]*)\)")
NOT_A_LAYER = {"callroll_warnings"}


def library_of(folder: str) -> str:
    """callroll_ and the folder's path; the Linux libraries drop "platform/"."""
    return "callroll_" + folder.removeprefix("platform/").replace("/", "_")


def listing(words: list) -> str:
    return words[0] if len(words) == 1 else ", ".join(words[:-1]) + " and " + words[-1]


def sentence() -> str:
    """The layers in words: folders that use the same ones are named together."""
    groups = []
    for folder, uses in USES.items():
        if groups and groups[-1][1] == uses:
            groups[-1][0].append(folder)
        else:
            groups.append(([folder], uses))
    clauses = []
    for folders, uses in groups:
        verb = "uses" if len(folders) == 1 else "use"
        clauses.append(f"{listing(folders)} {verb} {listing(uses) if uses else 'nothing'}")
    return "; ".join(clauses) + "."


def layer_of_path(path: str) -> str:
    """The deepest folder of the layers that holds path (relative to src/)."""
    for folder in sorted(USES, key=len, reverse=True):
        if path.startswith(folder + "/"):
            return folder
    return path.split("/", 1)[0] if "/" in path else ""


def folder_of(path: pathlib.Path, src: pathlib.Path) -> str:
    return layer_of_path(path.relative_to(src).as_posix())


def header_folder(include: str) -> str:
    return layer_of_path(include)


def include_faults(root: pathlib.Path) -> list:
    src = root / "src"
    faults = []
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cc") or path.name == "main.cc" and path.parent == src:
            continue
        folder = folder_of(path, src)
        if folder not in USES:
            faults.append(f"{path.relative_to(root)}: folder {folder!r} has no place in the layers")
            continue
        allowed = {folder, *USES[folder]}
        if path.stem.endswith("_test"):
            allowed |= TEST_EXTRAS
        for include in INCLUDE.findall(path.read_text(encoding="utf-8", errors="replace")):
            used = header_folder(include)
            if used and used not in allowed:
                faults.append(f"{path.relative_to(root)}: includes {include}, "
                              f"but {folder} may not use {used}")
    return faults


def link_faults(root: pathlib.Path) -> list:
    layer_of = {library_of(folder): folder for folder in USES}
    faults = []
    for folder, uses in USES.items():
        cmake = root / "src" / folder / "CMakeLists.txt"
        if not cmake.exists():
            continue
        name = cmake.relative_to(root)
        library = library_of(folder)
        lines = [words for target, words in LINK_LINE.findall(cmake.read_text()) if target == library]
        if not lines:
            faults.append(f"{name}: no link line for {library}")
            continue
        linked = [word for words in lines for word in words.split() if word.startswith("callroll_")]
        for word in linked:
            if word in NOT_A_LAYER:
                continue
            used = layer_of.get(word)
            if used is None or used not in uses:
                faults.append(f"{name}: {library} links {word}, but {folder} may not use "
                              f"{used or word}")
        for used in uses:
            if library_of(used) not in linked:
                faults.append(f"{name}: {library} does not link {library_of(used)}, "
                              f"which {folder} uses")
    return faults


def readme_faults(root: pathlib.Path) -> list:
    readme = root / "README.md"
    if not readme.exists():
        return []
    text = " ".join(readme.read_text(encoding="utf-8").split())
    if sentence() in text:
        return []
    return [f"README.md: the layers are not given as the table gives them: {sentence()}"]


def main() -> int:
    if sys.argv[1:] == ["--sentence"]:
        print(sentence())
        return 0
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
    faults = include_faults(root) + link_faults(root) + readme_faults(root)
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
