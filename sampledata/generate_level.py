#!/usr/bin/env python3
"""Writes a long MAP v2.1 level for benchmarks and large-level tests: a line of ROOMS rooms joined by
doors, each with a light, a prop and a simulation room record.
Usage: generate_level.py OUT.map ROOMS
"""
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))

from qvdata.level import generate_room_line  # noqa: E402


def main(argv):
    if len(argv) != 3 or not argv[2].isdigit() or int(argv[2]) < 1:
        print(__doc__, file=sys.stderr)
        return 2
    generate_room_line(pathlib.Path(argv[1]), int(argv[2]))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
