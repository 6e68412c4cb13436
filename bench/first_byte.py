#!/usr/bin/env python3
"""How soon colourpager shows the sample bulletin's first byte, against less and cat, on a terminal.

Each program runs on a pseudo-terminal of 80 columns and 60 rows (so the whole
sample fits on one screen) as its controlling terminal, as a sysop runs it:
    colourpager FILE
    LESSCHARSET=dos less -R -F -X FILE     (skipped with a line when missing)
    cat FILE
and the time from the fork to the first byte read on the terminal's other side
is taken, round after round, each round starting with another program. After
the first byte the script answers what the program waits for (Enter for
colourpager's press-Enter prompt, q for less) and reads the rest until it
exits. It prints the median and the lowest time of each, and colourpager's
median against less's (goal: at most 1.2).

colourpager decides its charset as on a sysop's own terminal, from the
locale of the environment the script runs in.

Usage: bench/first_byte.py [--binary PATH] [--file PATH] [--rounds 51]
Run after a release build, pinned as the figures are quoted: taskset -c 0-2 bench/first_byte.py
"""
import argparse
import fcntl
import os
import select
import shutil
import signal
import statistics
import struct
import sys
import termios
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ROWS, COLUMNS = 60, 80
# How long a program may take to show its first byte, and to end after it, before it is
# taken for stuck.
FIRST_BYTE_LIMIT = 5.0
END_LIMIT = 5.0


def first_byte_time(command, answer, environment):
    """Runs command on a new pseudo-terminal; the seconds from its spawn to the first byte it shows."""
    master, slave = os.openpty()
    fcntl.ioctl(master, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLUMNS, 0, 0))
    terminal = os.ttyname(slave)
    os.close(slave)
    # posix_spawn rather than a fork of this interpreter, whose copy would cost more than
    # the programs' own start: in a new session, the terminal opened first becomes the
    # controlling one.
    actions = [(os.POSIX_SPAWN_OPEN, 0, terminal, os.O_RDWR, 0),
               (os.POSIX_SPAWN_DUP2, 0, 1), (os.POSIX_SPAWN_DUP2, 0, 2), (os.POSIX_SPAWN_CLOSE, master)]
    start = time.perf_counter()
    pid = os.posix_spawnp(command[0], command, environment, file_actions=actions, setsid=True)
    try:
        ready, _, _ = select.select([master], [], [], FIRST_BYTE_LIMIT)
        shown = time.perf_counter()
        if not ready:
            sys.exit(f"first_byte: {' '.join(command)} showed nothing within {FIRST_BYTE_LIMIT} s")
        end = shown + END_LIMIT
        answered = False
        while time.perf_counter() < end:
            ready, _, _ = select.select([master], [], [], 0.05)
            if ready:
                try:
                    if not os.read(master, 65536):
                        break
                except OSError:
                    break  # the terminal's other side closed: the program has exited
            elif not answered and answer:
                os.write(master, answer)
                answered = True
        else:
            os.kill(pid, signal.SIGKILL)
            sys.exit(f"first_byte: {' '.join(command)} did not end within {END_LIMIT} s of its first byte")
    finally:
        os.close(master)
        _, status = os.waitpid(pid, 0)
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"first_byte: {' '.join(command)} exited with {os.waitstatus_to_exitcode(status)}")
    return shown - start


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--binary", default=os.path.join(ROOT, "build/runner/colourpager"),
                        help="the colourpager to measure (default: build/runner/colourpager)")
    parser.add_argument("--also", action="append", default=[], metavar="NAME=PATH",
                        help="another colourpager to measure in the same rounds")
    parser.add_argument("--file", default=os.path.join(ROOT, "examples/sample.txt"))
    parser.add_argument("--rounds", type=int, default=51)
    args = parser.parse_args()

    environment = dict(os.environ)
    # The sample is code page 437, which less shows as it stands only when told so; without
    # it, less first asks whether to show a binary file.
    less_environment = dict(environment, LESSCHARSET="dos")
    programs = {"colourpager": ([args.binary, args.file], b"\r", environment)}
    for also in args.also:
        name, _, path = also.partition("=")
        programs[f"colourpager {name}"] = ([path, args.file], b"\r", environment)
    if shutil.which("less"):
        programs["less -R -F -X"] = (["less", "-R", "-F", "-X", args.file], b"q", less_environment)
    else:
        print("less -R -F -X: skipped, less is not installed")
    programs["cat"] = (["cat", args.file], b"", environment)
    for name, (command, _, _) in programs.items():
        if not shutil.which(command[0]):
            sys.exit(f"first_byte: {command[0]} is missing: build first (scripts/build)")

    times = {name: [] for name in programs}
    names = list(programs)
    for round_number in range(args.rounds):
        for name in names[round_number % len(names):] + names[:round_number % len(names)]:
            times[name].append(first_byte_time(*programs[name]))

    print(f"first byte of {os.path.relpath(args.file, ROOT)} on a {COLUMNS}x{ROWS} terminal,"
          f" {args.rounds} rounds, on CPUs {','.join(str(cpu) for cpu in sorted(os.sched_getaffinity(0)))},"
          f" LC_CTYPE {os.environ.get('LC_ALL') or os.environ.get('LC_CTYPE') or os.environ.get('LANG') or 'unset'}")
    for name in names:
        print(f"  {name:<24} median {statistics.median(times[name]) * 1000:6.2f} ms"
              f"   lowest {min(times[name]) * 1000:6.2f} ms")
    if "less -R -F -X" in times:
        ratio = statistics.median(times["colourpager"]) / statistics.median(times["less -R -F -X"])
        print(f"  colourpager ÷ less -R -F -X: {ratio:.2f} (goal: at most 1.2)")


if __name__ == "__main__":
    main()
