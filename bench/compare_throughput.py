#!/usr/bin/env python3
"""How fast colourpager colours a file, against cat and the plain-C baseline, and how much memory it takes.

Generates the corpora with make_corpus into a temporary folder (prose about 50 MB,
code, worst and long about 20 MB each), then runs, round after round, `cat FILE`,
the baseline colouriser and
    colourpager --screen-length 0 --poll-us 0 --charset cp437 FILE
on each, every one to /dev/null, and prints for each corpus the median MB/s of
each program and the median of the per-round ratio colourpager / baseline.
Then it reports colourpager's peak resident set size on prose of 1 MB, 100 MB
and 1 GB, each file generated just before its run and deleted right after,
from /usr/bin/time -f %M (Debian's time, which scripts/install-deps installs),
else from wait4.

colourpager gets a file of carriage returns on standard input: Enter for the
press-Enter prompt after the last line, and for the More prompt that even a
screen length of 0 shows once every 65536 display lines, when the pager's
16-bit line count comes round to the last line of the "screen" again.

Usage: bench/compare_throughput.py [--binary PATH] [--build DIR] [--rounds 5]
                                   [--prose-mb 50] [--other-mb 20] [--no-memory]
Run after a release-ish build (the default RelWithDebInfo of scripts/build).
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PAGER_OPTIONS = ["--screen-length", "0", "--poll-us", "0", "--charset", "cp437"]
# Enough Enters for every More prompt of a file of several gigabytes.
ENTER_KEYS = b"\r" * 65536
GNU_TIME = "/usr/bin/time"
MEMORY_SIZES = [("1 MB", 10**6), ("100 MB", 10**8), ("1 GB", 10**9)]


def run_measured(command, stdin_path):
    """Runs a command to /dev/null; gives its wall time in seconds and its rusage."""
    with open(stdin_path, "rb") as keys, open(os.devnull, "wb") as sink:
        start = time.perf_counter()
        child = subprocess.Popen(command, stdin=keys, stdout=sink)
        _, status, usage = os.wait4(child.pid, 0)
        elapsed = time.perf_counter() - start
    child.returncode = os.waitstatus_to_exitcode(status)
    if child.returncode != 0:
        sys.exit(f"compare_throughput: {' '.join(command)} exited with {child.returncode}")
    return elapsed, usage


def peak_rss(command, stdin_path, folder):
    """Runs a command to /dev/null; gives its wall time, its peak resident set size in KiB and the source of that figure.

    Linux carries a process's high-water mark across exec, so a child forked from
    this Python process reports at least the interpreter's own resident size in
    wait4's ru_maxrss. GNU time forks from a process of a few hundred KiB instead.
    """
    if os.access(GNU_TIME, os.X_OK):
        report = os.path.join(folder, "time-report")
        elapsed, _ = run_measured([GNU_TIME, "-f", "%M", "-o", report, *command], stdin_path)
        with open(report) as lines:
            return elapsed, int(lines.read().split()[-1]), "GNU time"
    elapsed, usage = run_measured(command, stdin_path)
    return elapsed, usage.ru_maxrss, "wait4: at least this Python's own size; install Debian's time for the program's own"


def make_corpus(make_corpus_binary, kind, size, path):
    with open(path, "wb") as out:
        subprocess.run([make_corpus_binary, kind, str(size)], stdout=out, check=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--binary", default=os.path.join(ROOT, "build/runner/colourpager"),
                        help="the colourpager to measure (default: build/runner/colourpager)")
    parser.add_argument("--build", default=os.path.join(ROOT, "build"),
                        help="the build folder holding bench/make_corpus and bench/baseline_colouriser")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--prose-mb", type=int, default=50)
    parser.add_argument("--other-mb", type=int, default=20)
    parser.add_argument("--no-memory", action="store_true", help="skip the peak RSS runs")
    args = parser.parse_args()

    generator = os.path.join(args.build, "bench/make_corpus")
    baseline = os.path.join(args.build, "bench/baseline_colouriser")
    for program in (args.binary, generator, baseline):
        if not os.access(program, os.X_OK):
            sys.exit(f"compare_throughput: {program} is missing: build first (scripts/build)")

    corpora = [("prose", args.prose_mb), ("code", args.other_mb), ("worst", args.other_mb), ("long", args.other_mb)]
    with tempfile.TemporaryDirectory(prefix="colourpager-bench-") as folder:
        keys = os.path.join(folder, "enter-keys")
        with open(keys, "wb") as out:
            out.write(ENTER_KEYS)

        print(f"colourpager: {args.binary}")
        print(f"throughput, median of {args.rounds} rounds (MB = 10^6 bytes of input)")
        print(f"{'corpus':<8} {'MB':>5} {'cat MB/s':>10} {'baseline MB/s':>14} {'colourpager MB/s':>17} {'colourpager/baseline':>21}")
        for kind, megabytes in corpora:
            path = os.path.join(folder, kind + ".txt")
            size = megabytes * 10**6
            make_corpus(generator, kind, size, path)
            commands = {
                "cat": ["cat", path],
                "baseline": [baseline, path],
                "colourpager": [args.binary, *PAGER_OPTIONS, path],
            }
            rates = {name: [] for name in commands}
            ratios = []
            for round_number in range(args.rounds):
                # Each round starts with another program, so none always runs on the coldest cache.
                names = list(commands)
                names = names[round_number % len(names):] + names[:round_number % len(names)]
                round_rates = {}
                for name in names:
                    elapsed, _ = run_measured(commands[name], keys)
                    round_rates[name] = size / 1e6 / elapsed
                    rates[name].append(round_rates[name])
                ratios.append(round_rates["colourpager"] / round_rates["baseline"])
            os.remove(path)
            print(f"{kind:<8} {megabytes:>5} {statistics.median(rates['cat']):>10.1f}"
                  f" {statistics.median(rates['baseline']):>14.1f} {statistics.median(rates['colourpager']):>17.1f}"
                  f" {statistics.median(ratios):>21.3f}", flush=True)

        if args.no_memory:
            return
        for label, size in MEMORY_SIZES:
            path = os.path.join(folder, "memory.txt")
            make_corpus(generator, "prose", size, path)
            try:
                elapsed, peak_kib, source = peak_rss([args.binary, *PAGER_OPTIONS, path], keys, folder)
            finally:
                os.remove(path)
            if label == MEMORY_SIZES[0][0]:
                print(f"colourpager peak RSS on prose (from {source})")
            print(f"{label:>7}: {peak_kib:>7} KiB  ({size / 1e6 / elapsed:.1f} MB/s)", flush=True)


if __name__ == "__main__":
    main()
