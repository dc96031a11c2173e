#!/usr/bin/env python3
"""The include check on small trees: what it must refuse, and what it must let through."""

import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts",
                      "check-includes")

# b stands on a; s sits in a subfolder of a and stands on a; c is unrelated; tests/ is no library.
GRAPH = "# comment\na\ta\t\nb\tb\ta\ns\ta/sub\ta\nc\tc\t\n"
BASE = {
    "a/A.h": "#pragma once\n#include <vector>\n",
    "a/A.cpp": '#include "a/A.h"\n#include "a/missing/Generated.h"\n',
    "a/sub/S.h": '#pragma once\n#include "a/A.h"\n',
    "b/B.h": '#pragma once\n#include "a/A.h"\n',
    "b/B.cpp": '#include "b/B.h"\n  #  include <a/A.h>\n// #include "c/C.h"\n',
    "c/C.h": "#pragma once\n",
    "tests/support/Helper.h": "#pragma once\n",
}


class CheckIncludesTest(unittest.TestCase):
    def run_check(self, extra):
        with tempfile.TemporaryDirectory() as root:
            for rel, text in {**BASE, **extra}.items():
                path = os.path.join(root, rel)
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, "w", encoding="utf-8") as f:
                    f.write(text)
            graph = os.path.join(root, "library-graph.txt")
            with open(graph, "w", encoding="utf-8") as f:
                f.write(GRAPH)
            result = subprocess.run([sys.executable, SCRIPT, root, graph], capture_output=True,
                                    text=True)
            return result.returncode, result.stderr

    def test_a_tree_that_follows_the_graph_passes(self):
        self.assertEqual(self.run_check({}), (0, ""))

    def test_each_broken_include_fails_with_its_reason(self):
        cases = [
            # A lower library including a higher one, in a source and in a header.
            ({"a/A.cpp": '#include "b/B.h"\n'},
             'a/A.cpp:1: a includes "b/B.h" of b, a library above it (b links a)'),
            ({"a/A.h": '#pragma once\n#include <b/B.h>\n'},
             'a/A.h:2: a includes "b/B.h" of b, a library above it'),
            # A library it does not link, neither above nor below.
            ({"b/B.cpp": '#include "c/C.h"\n'}, 'b includes "c/C.h" of c, which b does not link'),
            # The subfolder is a library of its own, reached by a path relative to the file.
            ({"a/A.cpp": '#include "sub/S.h"\n'}, 'include "a/sub/S.h" by its path from the'),
            ({"a/A.cpp": '#include "sub/S.h"\n'}, 'a includes "a/sub/S.h" of s, a library above'),
            ({"b/B.cpp": '#include "B.h"\n'}, 'include "b/B.h" by its path from the repository'),
            ({"b/B.cpp": '#include "tests/support/Helper.h"\n'}, "which belongs to no library"),
            ({"b/B.cpp": '#include "../a/A.h"\n'}, 'include "a/A.h" by its path'),
        ]
        for files, message in cases:
            with self.subTest(files=files):
                status, errors = self.run_check(files)
                self.assertEqual(status, 1)
                self.assertIn(message, errors)


if __name__ == "__main__":
    unittest.main()
