#!/usr/bin/env python3
"""Fails when an include breaks the layers of the README's layout table.

The table is read from the README: one row per folder, its floor ("pure" for the folders of the
pure core) and what it may include. In the last column a folder in backticks may be included; "`X`
and below" adds what X may include; "not `Y`" refuses Y, however it got in; "the pure folders" are
those marked pure; "Qt" lets the folder include Qt, "Qt in .cpp files" only its source files.

Checked on every .h and .cpp under the source folder:
  - a folder includes only the folders its row names,
  - Qt only where the table allows it, never in a pure folder,
  - no include loop between the files of one folder (a file and its header count as one),
  - every folder has a row."""
import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
ROW = re.compile(r"^\|\s*(\d+)( pure)?\s*\|\s*`src/([^`]+)`\s*\|[^|]*\|([^|]*)\|\s*$")
TOKEN = re.compile(r"`([^`]+)`")


class Layers:
    def __init__(self):
        self.floor = {}
        self.pure = set()
        self.may = {}
        self.qt = {}  # folder -> "all" or "cpp"


def read_table(readme):
    return read_table_text(readme.read_text(encoding="utf-8"))


def read_table_text(text):
    """The rows of the layout table, in order. A row names only rows above it as "and below"."""
    layers = Layers()
    rows = []
    for line in text.splitlines():
        m = ROW.match(line)
        if m:
            rows.append((int(m.group(1)), bool(m.group(2)), m.group(3), m.group(4)))
    for floor, pure, folder, includes in rows:
        layers.floor[folder] = floor
        if pure:
            layers.pure.add(folder)
    for floor, pure, folder, includes in rows:
        allowed, refused = set(), set()
        if "the pure folders" in includes:
            allowed |= layers.pure
        for m in TOKEN.finditer(includes):
            name = m.group(1)
            before = includes[: m.start()].rstrip()
            after = includes[m.end():]
            if name not in layers.floor:
                raise SystemExit(f"layout table: {folder} names {name}, which has no row")
            if before.endswith("not"):
                refused.add(name)
                continue
            allowed.add(name)
            if after.lstrip().startswith("and below"):
                if name not in layers.may:
                    raise SystemExit(f"layout table: {folder} names {name} and below before its row")
                allowed |= layers.may[name]
        layers.may[folder] = (allowed - refused) - {folder}
        if re.search(r"\bQt in \.cpp files\b", includes):
            layers.qt[folder] = "cpp"
        elif re.search(r"\bQt\b", includes):
            layers.qt[folder] = "all"
    return layers


def target_folder(name, folders):
    """The folder of an include such as "device/qt/qt_host.h": the longest folder it starts with."""
    parts = name.split("/")
    for n in range(len(parts) - 1, 0, -1):
        candidate = "/".join(parts[:n])
        if candidate in folders:
            return candidate
    return None


def loops(graph):
    """The strongly connected groups of more than one file (Tarjan)."""
    index, low, stack, on, found = {}, {}, [], set(), []

    def visit(v):
        index[v] = low[v] = len(index)
        stack.append(v)
        on.add(v)
        for w in sorted(graph.get(v, ())):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            group = []
            while True:
                w = stack.pop()
                on.discard(w)
                group.append(w)
                if w == v:
                    break
            if len(group) > 1:
                found.append(sorted(group))

    for v in sorted(graph):
        if v not in index:
            visit(v)
    return found


def check(src, layers):
    problems = []
    graph = {}
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        folder = path.relative_to(src).parent.as_posix()
        if folder not in layers.floor:
            problems.append(f"{path}: folder {folder} has no row in the layout table")
            continue
        node = path.relative_to(src).with_suffix("").as_posix()
        graph.setdefault(node, set())
        qt = layers.qt.get(folder)
        qt_here = qt == "all" or (qt == "cpp" and path.suffix == ".cpp")
        for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            kind, name = m.groups()
            if kind == "<":
                if re.match(r"Q[A-Za-z]", name) and not qt_here:
                    problems.append(f"{path}:{number}: {folder} includes Qt ({name}) here")
                continue
            target = target_folder(name, layers.floor)
            if target is None:
                continue
            if target == folder:
                other = pathlib.PurePosixPath(name).with_suffix("").as_posix()
                if other != node:
                    graph[node].add(other)
                continue
            if target not in layers.may[folder]:
                problems.append(f"{path}:{number}: {folder} includes {name}, which it may not")
    for group in loops(graph):
        problems.append("include loop: " + " -> ".join(group))
    return problems


def main():
    src = pathlib.Path(sys.argv[1])
    readme = pathlib.Path(sys.argv[2]) if len(sys.argv) > 2 else src.parent / "README.md"
    layers = read_table(readme)
    if not layers.floor:
        print(f"{readme}: no layout table")
        return 1
    problems = check(src, layers)
    for p in problems:
        print(p)
    print(f"layers: {len(layers.floor)} folders, {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
