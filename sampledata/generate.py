#!/usr/bin/env python3
"""Writes the sample data tree: a small but complete game data tree for the first run,
the end-to-end tests and the fuzzers' seed corpus.

Each module of the qvdata package that defines generate(root) adds its files; root is the
installation directory, under which the game's files live in data/. The generator reads none
of the program's code, so every reader is checked against a second reading of its format.
Usage: generate.py OUTPUT_DIR
"""
import importlib
import pathlib
import pkgutil
import shutil
import sys

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))

import qvdata  # noqa: E402


def main(argv):
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    root = pathlib.Path(argv[1]).resolve()
    if root.exists():
        shutil.rmtree(root)
    root.mkdir(parents=True)
    for info in sorted(pkgutil.iter_modules(qvdata.__path__), key=lambda m: m.name):
        module = importlib.import_module("qvdata." + info.name)
        if hasattr(module, "generate"):
            module.generate(root)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
