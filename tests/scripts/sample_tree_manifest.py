#!/usr/bin/env python3
"""Records the sample data tree's files with their checksums, or checks the tree against a record.

Tests read the shared tree and write only into copies of it: a file that changed, appeared or went
missing since the tree was generated names the test that wrote it.

Usage: sample_tree_manifest.py record <tree> <manifest>
       sample_tree_manifest.py check <tree> <manifest>
"""

import hashlib
import os
import sys


def manifest(tree):
    lines = []
    for folder, dirs, files in os.walk(tree):
        dirs.sort()
        for name in sorted(files):
            path = os.path.join(folder, name)
            relative = os.path.relpath(path, tree)
            if relative == ".stamp":
                continue
            with open(path, "rb") as f:
                digest = hashlib.sha256(f.read()).hexdigest()
            lines.append(f"{digest}  {relative}")
    return lines


def main(argv):
    if len(argv) != 4 or argv[1] not in ("record", "check"):
        print(__doc__, file=sys.stderr)
        return 2
    mode, tree, record = argv[1:]
    now = manifest(tree)
    if mode == "record":
        with open(record + ".new", "w", encoding="utf-8") as f:
            f.write("".join(line + "\n" for line in now))
        os.replace(record + ".new", record)
        return 0
    with open(record, encoding="utf-8") as f:
        before = f.read().splitlines()
    old = {line[66:]: line[:64] for line in before}
    new = {line[66:]: line[:64] for line in now}
    changes = [f"written: {name}" for name in sorted(new) if name not in old]
    changes += [f"removed: {name}" for name in sorted(old) if name not in new]
    changes += [f"changed: {name}" for name in sorted(new) if name in old and old[name] != new[name]]
    if changes:
        print(f"The shared sample tree {tree} changed since it was generated:")
        print("\n".join(changes))
        print("A test wrote into it: give that test a copy (qvtest::SampleTreeCopy), then rebuild "
              "the target sampledata after removing its .stamp.")
        return 1
    print(f"{len(now)} files unchanged")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
