#!/usr/bin/env python3
"""How fast colourpager colours a file, against its yardsticks and its peers, and how much memory it takes.

Generates the corpora with make_corpus into a temporary folder (prose about 50 MB,
mixed, code, worst and long about 20 MB each), then runs, round after round and
each round starting with another program, every program on each corpus to
/dev/null:
    cat FILE
    less -R -F -X FILE                        (skipped with a line when missing)
    fwrite_colouriser FILE                    the fast C yardstick
    baseline_colouriser FILE                  the plain getc/putc one
    call_table_colouriser FILE                the module's calls alone, served at
                                              the least cost: the ceiling of any host
    colourpager --screen-length 0 --poll-us 0 --charset cp437 FILE
    colourpager-table, the same                the same program with the module
                                              built to call through the table
    bat --color=always --paging=never FILE    (bat or batcat; skipped when missing)
and prints for each corpus the median MB/s of each program and the median of its
per-round ratio to the fwrite colouriser, and each colourpager's per-round ratio to
less and to the call-table colouriser (the median and the lowest), with its wall
time against less's. Where valgrind is installed it then counts the instructions each program
spends per byte of prose and of mixed text (callgrind, on a smaller corpus, less
what the same program spends on an empty file). Last it reports colourpager's peak
resident set size on prose of 1 MB, 100 MB and 1 GB, each file generated just
before its run and deleted right after, from /usr/bin/time -f %M (Debian's time,
which scripts/install-deps installs), else from wait4.

colourpager gets a file of carriage returns on standard input: Enter for the
press-Enter prompt after the last line, and for the More prompt that even a
screen length of 0 shows once every 65536 display lines, when the pager's
16-bit line count comes round to the last line of the "screen" again.

Usage: bench/compare_throughput.py [--binary PATH] [--table-binary PATH] [--also NAME=PATH] [--build DIR]
                                   [--rounds 5] [--prose-mb 50] [--other-mb 20]
                                   [--instructions-mb 2] [--no-memory]
Run after a release build, pinned as the figures are quoted: taskset -c 0-2 bench/compare_throughput.py
"""
import argparse
import os
import re
import shutil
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
PAGER = "colourpager"
REFERENCE = "fwrite colouriser"
CEILING = "call-table colouriser"
# The corpora whose instructions per byte are counted.
INSTRUCTION_KINDS = ["prose", "mixed"]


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


def instructions(command, stdin_path):
    """The instructions a command executes, as callgrind counts them."""
    with open(stdin_path, "rb") as keys, open(os.devnull, "wb") as sink:
        report = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null", *command],
                                stdin=keys, stdout=sink, stderr=subprocess.PIPE, text=True)
    found = re.search(r"Collected\s*:\s*(\d+)", report.stderr)
    if report.returncode != 0 or not found:
        sys.exit(f"compare_throughput: callgrind failed on {' '.join(command)}:\n{report.stderr}")
    return int(found.group(1))


def make_corpus(make_corpus_binary, kind, size, path):
    with open(path, "wb") as out:
        subprocess.run([make_corpus_binary, kind, str(size)], stdout=out, check=True)


def programs(args, build):
    """The programs to compare, in the order of the table: name to the command before FILE."""
    found = {"cat": ["cat"]}
    if shutil.which("less"):
        found["less -R -F -X"] = ["less", "-R", "-F", "-X"]
    else:
        print("less -R -F -X: skipped, less is not installed")
    found[REFERENCE] = [os.path.join(build, "bench/fwrite_colouriser")]
    found["baseline colouriser"] = [os.path.join(build, "bench/baseline_colouriser")]
    found[CEILING] = [os.path.join(build, "bench/call_table_colouriser")]
    found[PAGER] = [args.binary, *PAGER_OPTIONS]
    if os.access(args.table_binary, os.X_OK):
        found[f"{PAGER}-table"] = [args.table_binary, *PAGER_OPTIONS]
    else:
        print(f"colourpager-table: skipped, {args.table_binary} is not built")
    for also in args.also:
        name, _, path = also.partition("=")
        found[f"{PAGER} {name}"] = [path, *PAGER_OPTIONS]
    bat = shutil.which("bat") or shutil.which("batcat")
    if bat:
        found["bat --color=always --paging=never"] = [bat, "--color=always", "--paging=never"]
    else:
        print("bat --color=always --paging=never: skipped, bat is not installed (Debian: bat, as batcat)")
    return found


def measure_throughput(commands, kind, megabytes, generator, folder, keys, rounds):
    path = os.path.join(folder, kind + ".txt")
    size = megabytes * 10**6
    make_corpus(generator, kind, size, path)
    rates = {name: [] for name in commands}
    ratios = {name: [] for name in commands}
    names = list(commands)
    try:
        for round_number in range(rounds):
            # Each round starts with another program, so none always runs on the coldest cache.
            order = names[round_number % len(names):] + names[:round_number % len(names)]
            round_rates = {}
            for name in order:
                elapsed, _ = run_measured([*commands[name], path], keys)
                round_rates[name] = size / 1e6 / elapsed
                rates[name].append(round_rates[name])
            for name in names:
                ratios[name].append(round_rates[name] / round_rates[REFERENCE])
    finally:
        os.remove(path)

    print(f"{kind}, {megabytes} MB: median of {rounds} rounds")
    print(f"  {'program':<36} {'MB/s':>9} {'÷ ' + REFERENCE:>21}")
    for name in names:
        print(f"  {name:<36} {statistics.median(rates[name]):>9.1f} {statistics.median(ratios[name]):>21.3f}")
    for pager in (name for name in names if name.startswith(PAGER)):
        for peer in ["less -R -F -X", CEILING]:
            if peer not in rates:
                continue
            against = [mine / other for mine, other in zip(rates[pager], rates[peer])]
            line = (f"  {pager} ÷ {peer}: median {statistics.median(against):.2f},"
                    f" lowest round {min(against):.2f}")
            if peer == "less -R -F -X":
                # The same bytes of input in both: the wall time's ratio is the rate's inverted.
                line += f"; wall time ÷ less's: median {statistics.median([1 / ratio for ratio in against]):.2f}"
            print(line)
    print(flush=True)


def measure_instructions(commands, generator, folder, keys, megabytes):
    empty = os.path.join(folder, "empty.txt")
    open(empty, "wb").close()
    size = int(megabytes * 10**6)
    paths = {}
    for kind in INSTRUCTION_KINDS:
        paths[kind] = os.path.join(folder, kind + ".txt")
        make_corpus(generator, kind, size, paths[kind])
    print(f"instructions per byte (callgrind, {megabytes} MB of each, less the same program on an empty file)")
    print(f"  {'program':<36}" + "".join(f" {kind:>9}" for kind in INSTRUCTION_KINDS))
    counted = {}
    for name, command in commands.items():
        start_up = instructions([*command, empty], keys)
        per_byte = [(instructions([*command, paths[kind]], keys) - start_up) / size for kind in INSTRUCTION_KINDS]
        counted[name] = per_byte
        print(f"  {name:<36}" + "".join(f" {figure:>9.1f}" for figure in per_byte), flush=True)
    if "less -R -F -X" in counted:
        for name in (name for name in counted if name.startswith(PAGER)):
            ratios = [mine / less for mine, less in zip(counted[name], counted["less -R -F -X"])]
            print(f"  {name + ' ÷ less':<36}" + "".join(f" {ratio:>9.2f}" for ratio in ratios))
    for path in [empty, *paths.values()]:
        os.remove(path)
    print()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--binary", default=os.path.join(ROOT, "build/runner/colourpager"),
                        help="the colourpager to measure (default: build/runner/colourpager)")
    parser.add_argument("--table-binary", default=os.path.join(ROOT, "build/runner/colourpager-table"),
                        help="colourpager built with the call table (default: build/runner/colourpager-table)")
    parser.add_argument("--also", action="append", default=[], metavar="NAME=PATH",
                        help="another colourpager to measure in the same rounds, say one built from an older commit")
    parser.add_argument("--build", default=os.path.join(ROOT, "build"),
                        help="the build folder holding bench/make_corpus and the colourisers")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--prose-mb", type=int, default=50)
    parser.add_argument("--other-mb", type=int, default=20)
    parser.add_argument("--instructions-mb", type=float, default=2,
                        help="the size of the corpora callgrind counts on (0: no count)")
    parser.add_argument("--no-memory", action="store_true", help="skip the peak RSS runs")
    args = parser.parse_args()

    generator = os.path.join(args.build, "bench/make_corpus")
    commands = programs(args, args.build)
    for program in [generator] + [command[0] for command in commands.values()]:
        if not os.access(program, os.X_OK) and not shutil.which(program):
            sys.exit(f"compare_throughput: {program} is missing: build first (scripts/build)")

    corpora = [("prose", args.prose_mb), ("mixed", args.other_mb), ("code", args.other_mb),
               ("worst", args.other_mb), ("long", args.other_mb)]
    with tempfile.TemporaryDirectory(prefix="colourpager-bench-") as folder:
        keys = os.path.join(folder, "enter-keys")
        with open(keys, "wb") as out:
            out.write(ENTER_KEYS)

        print(f"colourpager: {args.binary}")
        print(f"on CPUs {','.join(str(cpu) for cpu in sorted(os.sched_getaffinity(0)))}; MB = 10^6 bytes of input")
        print()
        for kind, megabytes in corpora:
            measure_throughput(commands, kind, megabytes, generator, folder, keys, args.rounds)

        if args.instructions_mb > 0:
            if shutil.which("valgrind"):
                measure_instructions(commands, generator, folder, keys, args.instructions_mb)
            else:
                print("instructions per byte: skipped, valgrind is not installed\n")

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
