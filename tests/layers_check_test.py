#!/usr/bin/env python3
"""The layer check on a small tree of its own: each kind of breach it must find, and a clean tree."""
import pathlib
import sys
import tempfile
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).parent))
import layers_check  # noqa: E402

TABLE = """# x

| Floor | Folder | Holds | May include |
|---|---|---|---|
| 0 pure | `src/text` | texts | std |
| 1 | `src/device` | device | `text`, Qt in .cpp files |
| 2 | `src/view` | drawing | `device` and below |
| 3 | `src/editor` | tools | `view` and below, not `screens` |
| 3 | `src/screens` | commands | `view` and below, not `editor` |
| 4 | `src/shell` | loop | `editor` and below, `screens` and below, Qt |
"""

CLEAN = {
    "text/a.h": "",
    "text/a.cpp": '#include "text/a.h"\n#include <string>\n',
    "device/d.h": '#include "text/a.h"\n',
    "device/d.cpp": '#include "device/d.h"\n#include <QImage>\n',
    "view/v.h": '#include "device/d.h"\n',
    "view/w.h": '#include "view/v.h"\n',
    "view/w.cpp": '#include "view/w.h"\n#include "view/v.h"\n',
    "editor/e.cpp": '#include "view/w.h"\n#include "text/a.h"\n',
    "screens/s.cpp": '#include "view/v.h"\n',
    "shell/m.cpp": '#include "editor/e.h"\n#include "screens/s.h"\n#include <QString>\n',
}


def problems(extra):
    with tempfile.TemporaryDirectory() as folder:
        root = pathlib.Path(folder)
        (root / "README.md").write_text(TABLE, encoding="utf-8")
        for name, text in {**CLEAN, **extra}.items():
            path = root / "src" / name
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(text)
        layers = layers_check.read_table(root / "README.md")
        return layers_check.check(root / "src", layers)


class LayersCheckTest(unittest.TestCase):
    def test_clean_tree_has_no_problem(self):
        self.assertEqual(problems({}), [])

    def test_each_breach_is_found(self):
        cases = [
            ("include up", {"device/d.h": '#include "view/v.h"\n'}, "device includes view/v.h"),
            ("sibling", {"editor/e.cpp": '#include "screens/s.h"\n'}, "editor includes screens/s.h"),
            ("sibling back", {"screens/s.cpp": '#include "editor/e.h"\n'}, "screens includes editor/e.h"),
            ("Qt in a device header", {"device/d.h": "#include <QImage>\n"}, "device includes Qt (QImage)"),
            ("Qt in a pure folder", {"text/a.cpp": "#include <QString>\n"}, "text includes Qt (QString)"),
            ("Qt in a floor without it", {"view/w.cpp": "#include <QPainter>\n"}, "view includes Qt (QPainter)"),
            ("loop inside a folder", {"view/v.h": '#include "view/w.h"\n'}, "include loop: view/v -> view/w"),
            ("loop of three", {"view/x.h": '#include "view/w.h"\n', "view/v.h": '#include "view/x.h"\n'},
             "include loop: view/v -> view/w -> view/x"),
            ("folder without a row", {"tools/t.cpp": ""}, "folder tools has no row"),
        ]
        for name, extra, wanted in cases:
            with self.subTest(name):
                found = problems(extra)
                self.assertTrue(any(wanted in p for p in found), f"{wanted!r} not in {found}")

    def test_and_below_follows_the_rows(self):
        layers = layers_check.read_table_text(TABLE)
        self.assertEqual(layers.may["view"], {"device", "text"})
        self.assertEqual(layers.may["editor"], {"view", "device", "text"})
        self.assertEqual(layers.may["shell"], {"editor", "screens", "view", "device", "text"})
        self.assertEqual(layers.pure, {"text"})


if __name__ == "__main__":
    unittest.main()
