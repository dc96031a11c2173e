#!/usr/bin/env python3
"""The README's benchmark figures: runs, in a release build, exactly the benchmark cases behind
them and prints the README's table (Markdown) on standard output; progress goes to standard error.

    scripts/run-benchmarks --figures [--core N] [--repetitions N] [--min-time S] [--keep DIR] [BENCH_DIR]
    scripts/run-benchmarks --figures --table-from DIR      # the table again from a kept run

Each program runs once, with its cases' repetitions randomly interleaved, pinned to one processor
when one is given (the whole start's X server shares it). A ratio pairs repetition i of one case
with repetition i of the other, from the same run of the same program; the table gives the median
and the range of those ratios. Absolute times are marked as such: they depend on the machine.
"""

import argparse
import json
import math
import os
import re
import shlex
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent

CPU = "CPU time"
WALL = "wall time"


class Ratio:
    """Time (or counter) of case a over that of case b, repetition by repetition."""

    def __init__(self, figure, a, b, compared, clock=CPU, counter=None):
        self.figure, self.a, self.b, self.compared, self.clock, self.counter = figure, a, b, compared, clock, counter

    def cases(self):
        return [self.a, self.b]


class Absolute:
    """A case's own time in milliseconds."""

    def __init__(self, figure, case, clock=CPU):
        self.figure, self.case, self.clock = figure, case, clock

    def cases(self):
        return [self.case]


def model_loads():
    rows = []
    for name, fmt in (("KOB", "Kob"), ("DOB", "Dob"), ("QOB", "Qob")):
        load, fresh = f"BM_Load/{fmt}", "BM_FreshProcess{}/" + fmt + "/manual_time"
        rows += [
            Ratio(f"{name} load, 50,000 triangles", load, f"BM_Decode/{fmt}", "load ÷ plain decoder"),
            Ratio(f"{name} load, 50,000 triangles", load, f"BM_Read/{fmt}", "load ÷ `read()` of the file"),
            Ratio(f"{name} first load in a new process", fresh.format("FirstLoad"), load,
                  "first load ÷ warm load"),
            Ratio(f"{name} first load in a new process", fresh.format("FirstLoad"), fresh.format("Read"),
                  "first load ÷ `read()`, both in a new process"),
            Ratio(f"{name} later loads in a new process", fresh.format("LaterLoads"), load,
                  "each later load ÷ warm load"),
        ]
    return rows


def voxel_rows():
    rows = [Ratio("Ray cast, sample level ({faces_a_room} faces a room)", "BM_CastRayBruteForce/0",
                  "BM_CastRayThroughGrid/0", "plain search ÷ voxel grid"),
            Ratio("Ray cast, generated 50-room level ({faces_a_room} faces a room)", "BM_CastRayBruteForce/50",
                  "BM_CastRayThroughGrid/50", "plain search ÷ voxel grid")]
    for faces in (12, 25, 50, 200, 1000, 5000):
        rows.append(Ratio(f"Ray cast, one room of {faces:,} faces", f"BM_CastRayBruteForce/-{faces}",
                          f"BM_CastRayThroughGrid/-{faces}", "plain search ÷ voxel grid"))
    return rows


START = "BM_ProgramStartToFirstFrame/manual_time"
START_MAP = "BM_ProgramStartToFirstFrameOfSampleMap/manual_time"
MINIMAL = "BM_MinimalWindowStartToFirstFrame/manual_time"

# The programs in the order they run, each with the figures it gives.
PROGRAMS = [
    ("PathFinderBench", [
        Ratio("Routes, {nodes} path nodes", f"BM_PathFinderRoutes/{n}", f"BM_BoostAStarRoutes/{n}",
              "path finder ÷ Boost A*") for n in (100, 300, 1000)]),
    ("ModelLoadBench", model_loads()),
    ("SimCacheBench", [
        Ratio("Simulation cache, 300-room level", "BM_BuildFromMap/300", "BM_BuildFromCache/300",
              "map road ÷ cache road"),
        Ratio("Simulation cache, 300-room level", "BM_BuildFromCache/300", "BM_PlainDecode/300",
              "cache road ÷ plain decoding of the cache file"),
    ]),
    ("RasteriserBench", [
        Ratio("2,000-triangle frame", "FullFrame", "MemsetFrameAndZ", "frame ÷ `memset` of frame and z-buffer"),
        Absolute("2,000-triangle frame", "FullFrame"),
    ]),
    ("ProgramStartBench", [
        Ratio("Whole start, no map", START, MINIMAL, "editor ÷ minimal toolkit program", WALL),
        Ratio("Whole start, sample map", START_MAP, MINIMAL, "editor ÷ minimal toolkit program", WALL),
        Ratio("Whole start, no map", START, MINIMAL, "editor ÷ minimal toolkit program",
              "the process's own CPU time to its end", counter="cpu_ms"),
        Absolute("Whole start, no map", START, WALL),
        Absolute("Whole start, sample map", START_MAP, WALL),
        Absolute("Minimal toolkit program's start", MINIMAL, WALL),
    ]),
    ("StartupBench", [
        Ratio("In-process start to the first paint (offscreen)", "BM_StartupInProcessOffscreenToFirstPaint",
              "BM_StartupWithoutWindow", "start ÷ start-up without a window"),
        Absolute("In-process start to the first paint (offscreen)", "BM_StartupInProcessOffscreenToFirstPaint"),
    ]),
    ("VertexLightingBench", [
        Ratio(f"Vertex lighting, {n} light{'s' if n > 1 else ''}, {path}",
              f"PlainPerVertexBench/lights:{n}/diffuse:{d}", f"LightVerticesBench/lights:{n}/diffuse:{d}",
              "plain loop ÷ library") for d, path in ((1, "diffuse"), (0, "specular")) for n in (1, 4, 8)]),
    ("FastSqrtBench", [
        Ratio("`FastSqrt`", "FastSqrtRoot", "StdSqrtRoot", "`FastSqrt` ÷ `std::sqrt`"),
        Ratio("`FastInvSqrt`", "FastInvSqrtRoot", "StdInvSqrtRoot", "`FastInvSqrt` ÷ `1 / std::sqrt`"),
    ]),
    ("VoxelBench", voxel_rows()),
]


def program_cases(rows):
    names = []
    for row in rows:
        for case in row.cases():
            if case not in names:
                names.append(case)
    return names


def case_filter(names):
    """A whole-name pattern for the cases (the library matches it against names with their
    "/manual_time"); "/" and ":" are no special characters to it."""
    return "^(" + "|".join(re.sub(r"([][.*^$+?(){}|\\])", r"\\\1", n) for n in names) + ")$"


def processor_model():
    try:
        for line in Path("/proc/cpuinfo").read_text().splitlines():
            if line.startswith("model name"):
                return line.split(":", 1)[1].strip()
    except OSError:
        pass
    try:
        out = subprocess.run(["lscpu"], capture_output=True, text=True).stdout
        for line in out.splitlines():
            if line.startswith("Model name:"):
                return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return "unknown processor"


def cores():
    """The number of cores, and of logical processors where that differs."""
    logical = os.cpu_count()
    physical, entry = set(), {}
    try:
        for line in Path("/proc/cpuinfo").read_text().splitlines() + [""]:
            key, _, value = line.partition(":")
            if key.strip():
                entry[key.strip()] = value.strip()
            elif entry:
                physical.add((entry.get("physical id"), entry.get("core id")))
                entry = {}
    except OSError:
        pass
    count = len(physical) if physical and (None, None) not in physical else logical
    return f"{count} cores" + (f" ({logical} logical processors)" if count != logical else "")


def load_average():
    """uptime's 1-minute load average."""
    return float(Path("/proc/loadavg").read_text().split()[0])


def compiler_of(build):
    """The C++ compiler the build was configured with, from CMake's record of it."""
    for found in sorted(Path(build, "CMakeFiles").glob("*/CMakeCXXCompiler.cmake")):
        text = found.read_text()
        ident = re.search(r'set\(CMAKE_CXX_COMPILER_ID "([^"]*)"\)', text)
        version = re.search(r'set\(CMAKE_CXX_COMPILER_VERSION "([^"]*)"\)', text)
        if ident and version:
            return {"GNU": "GCC"}.get(ident.group(1), ident.group(1)) + " " + version.group(1)
    return None


def run_program(bench, name, rows, args, work):
    names = program_cases(rows)
    out = work / f"{name}.json"
    command = [str(bench / name), f"--benchmark_filter={case_filter(names)}",
               f"--benchmark_repetitions={args.repetitions}", "--benchmark_enable_random_interleaving=true",
               "--benchmark_display_aggregates_only=true", f"--benchmark_out={out}",
               "--benchmark_out_format=json"]
    if args.min_time is not None:
        command.append(f"--benchmark_min_time={args.min_time}")
    # The whole start is timed on an X server, which the pinning then makes share the core.
    if name == "ProgramStartBench":
        command = ["bash", str(ROOT / "tests/app/under_xvfb.sh")] + command
    if args.core is not None:
        command = ["taskset", "-c", str(args.core)] + command
    print(f"benchmark_figures: {name} ({len(names)} cases)", end="", file=sys.stderr, flush=True)
    log = work / f"{name}.log"
    start = time.monotonic()
    with open(log, "w") as output:
        code = subprocess.run(command, cwd=work, stdout=output, stderr=subprocess.STDOUT).returncode
    print(f", {time.monotonic() - start:.0f} s", file=sys.stderr, flush=True)
    if code != 0 or not out.exists():
        sys.stderr.write(log.read_text())
        raise SystemExit(f"benchmark_figures: {name} failed (exit code {code})")


def to_ms(value, unit):
    return value * {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[unit]


def repetitions(work, name):
    """Per case, its repetitions by index: (time in ms by the case's clock, counters)."""
    data = json.loads((work / f"{name}.json").read_text())
    cases = {}
    for entry in data["benchmarks"]:
        if entry.get("run_type") != "iteration":
            continue
        if entry.get("error_occurred"):
            raise SystemExit(f"benchmark_figures: {name} {entry['run_name']}: {entry.get('error_message')}")
        # A manual-time case's own measure is its real_time.
        manual = entry["run_name"].endswith("/manual_time")
        ms = to_ms(entry["real_time"] if manual else entry["cpu_time"], entry["time_unit"])
        counters = {k: v for k, v in entry.items() if isinstance(v, (int, float))}
        cases.setdefault(entry["run_name"], {})[entry.get("repetition_index", 0)] = (ms, counters)
    return cases


def number(value):
    """Three significant digits, without an exponent."""
    value = float(f"{value:.3g}")
    digits = max(0, 2 - math.floor(math.log10(abs(value)))) if value else 2
    return f"{value:,.{digits}f}"


def label(row, counters):
    fields = dict(counters)
    if "faces" in fields and fields.get("rooms"):
        fields["faces_a_room"] = f"{fields['faces'] / fields['rooms']:.0f}"
    if "nodes" in fields:
        fields["nodes"] = f"{fields['nodes']:,.0f}"
    return row.figure.format(**fields)


def table_rows(work):
    lines = []
    for name, rows in PROGRAMS:
        cases = repetitions(work, name)
        for row in rows:
            missing = [c for c in row.cases() if c not in cases]
            if missing:
                raise SystemExit(f"benchmark_figures: {name} gave no result for {', '.join(missing)}")
            first = cases[row.cases()[0]]
            figure = label(row, first[min(first)][1])
            if isinstance(row, Ratio):
                a, b = cases[row.a], cases[row.b]
                pick = (lambda r: r[1][row.counter]) if row.counter else (lambda r: r[0])
                values = [pick(a[i]) / pick(b[i]) for i in sorted(a) if i in b]
                what = f"{row.compared} ({row.clock})"
                cells = [number(statistics.median(values)),
                         f"{number(min(values))}-{number(max(values))}"]
            else:
                values = [r[0] for r in cases[row.case].values()]
                what = f"ms, absolute, {row.clock}; depends on the machine"
                cells = [number(statistics.median(values)) + " ms",
                         f"{number(min(values))}-{number(max(values))} ms"]
            lines.append(f"| `{name}` | {figure} | {what} | {cells[0]} | {cells[1]} |")
    return lines


def print_table(work, meta):
    pinned = f"pinned to processor {meta['core']}" if meta["core"] is not None else "not pinned"
    compiler = f" ({meta['compiler']})" if meta["compiler"] else ""
    rows = table_rows(work)
    print(f"    {meta['command']}")
    print()
    print(f"Release build{compiler}, each program {pinned}, {meta['repetitions']} repetitions of every case "
          f"randomly interleaved; {meta['processor']}, {meta['cores']}; load (1-minute average) "
          f"{meta['load_before']:.1f} before the run and {meta['load_after']:.1f} after it; the run took "
          f"{meta['minutes']:.0f} min.")
    print("A ratio pairs each repetition of one case with the same repetition of the other in the same run: "
          "the median and the range (min-max) of those ratios. Absolute times depend on the machine; "
          "only ratios compare across machines.")
    print()
    print("| Benchmark | Figure | Ratio of times, or absolute | Median | Range (min-max) |")
    print("|---|---|---|---:|---:|")
    for line in rows:
        print(line)


def main():
    parser = argparse.ArgumentParser(prog="run-benchmarks --figures", description=__doc__.split("\n\n")[0])
    parser.add_argument("bench", nargs="?", default=str(ROOT / "build/release/bench"),
                        help="the release build's bench folder (default: build/release/bench)")
    parser.add_argument("--core", type=int, help="the processor to pin every program to (taskset -c)")
    parser.add_argument("--repetitions", type=int, default=7, help="repetitions of every case (at least 5)")
    parser.add_argument("--min-time", type=float, help="seconds of each repetition (the library's default: 0.5)")
    parser.add_argument("--keep", help="a folder to keep the programs' JSON output and logs in")
    parser.add_argument("--table-from", help="print the table of a run kept with --keep, running nothing")
    args = parser.parse_args()

    if args.table_from:
        work = Path(args.table_from)
        print_table(work, json.loads((work / "run.json").read_text()))
        return
    if args.repetitions < 5:
        parser.error("at least 5 repetitions")
    bench = Path(args.bench).resolve()
    missing = [name for name, _ in PROGRAMS if not (bench / name).is_file()]
    if missing:
        raise SystemExit(f"benchmark_figures: no {', '.join(missing)} in {bench}; build them with "
                         "`cmake --workflow --preset release`")
    cache = bench.parent / "CMakeCache.txt"
    if cache.is_file() and re.search(r"^QVEDITOR_SANITIZE:BOOL=ON$", cache.read_text(), re.M):
        raise SystemExit(f"benchmark_figures: {bench} is a sanitizer build; the figures come from the "
                         "release build (`cmake --workflow --preset release`)")
    if args.keep:
        work = Path(args.keep).resolve()
        work.mkdir(parents=True, exist_ok=True)
        keeper = None
    else:
        keeper = tempfile.TemporaryDirectory(prefix="qv-figures.")
        work = Path(keeper.name)
    os.environ["QVEDITOR_REGISTRY"] = str(work / "registry.reg")

    given = sys.argv[1:]
    meta = {
        "command": "bash scripts/run-benchmarks --figures" + "".join(" " + shlex.quote(a) for a in given),
        "core": args.core, "repetitions": args.repetitions, "compiler": compiler_of(bench.parent),
        "processor": processor_model(), "cores": cores(), "load_before": load_average(),
    }
    start = time.monotonic()
    for name, rows in PROGRAMS:
        run_program(bench, name, rows, args, work)
    meta["load_after"] = load_average()
    meta["minutes"] = (time.monotonic() - start) / 60
    (work / "run.json").write_text(json.dumps(meta, indent=1))
    print(f"benchmark_figures: the run took {meta['minutes']:.1f} min", file=sys.stderr)
    print_table(work, meta)
    if keeper:
        keeper.cleanup()


if __name__ == "__main__":
    main()
