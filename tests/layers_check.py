#!/usr/bin/env python3
"""Fails when a source folder includes a folder it may not: the layers, from the bottom up.

A folder includes only the folders below it; the pure folders include no device, no window code
and no Qt. Only the device, the Qt host and the window program touch Qt."""
import pathlib
import re
import sys

PURE = {"text", "plot", "diagram", "simulation", "frequency"}
BELOW = {
    "text": set(),
    "plot": {"text"},
    "device": {"text"},
    "device/qt": {"device", "text"},
    "diagram": {"text"},
    "simulation": {"diagram", "text"},
    "frequency": {"plot", "diagram", "text"},
    "draw": {"device", "plot", "diagram", "text"},
}
BELOW["ui"] = BELOW["draw"] | {"draw", "simulation", "frequency"}
BELOW["view"] = BELOW["ui"] | {"ui"}
BELOW["editor"] = BELOW["view"] | {"view"}
BELOW["screens"] = BELOW["view"] | {"view"}
BELOW["shell"] = BELOW["view"] | {"view", "editor", "screens"}
BELOW["app"] = BELOW["shell"] | {"shell", "device/qt"}
# The command-line companion runs on the pure core; its picture commands draw with the screens.
BELOW["cli"] = PURE | {"cli", "cli/pictures"}
BELOW["cli/pictures"] = BELOW["view"] | {"view", "cli"}
QT_ALLOWED = {"device", "device/qt", "app", "cli/pictures"}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def folder_of(src, path):
    rel = path.relative_to(src).parent.as_posix()
    return rel


def target_folder(name):
    parts = name.split("/")
    if len(parts) < 2:
        return None
    if parts[0] in ("device", "cli") and len(parts) > 2:
        return parts[0] + "/" + parts[1]
    return parts[0]


def main():
    src = pathlib.Path(sys.argv[1])
    problems = []
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        folder = folder_of(src, path)
        if folder not in BELOW:
            problems.append(f"{path}: folder {folder} has no place in the layers")
            continue
        for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            kind, name = m.groups()
            if kind == "<":
                if re.match(r"Q[A-Za-z]", name) and folder not in QT_ALLOWED:
                    problems.append(f"{path}:{number}: {folder} includes Qt ({name})")
                continue
            target = target_folder(name)
            if target is None or target == folder:
                continue
            if target not in BELOW[folder]:
                problems.append(f"{path}:{number}: {folder} includes {name}, which is not below it")
    for p in problems:
        print(p)
    print(f"layers: {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
