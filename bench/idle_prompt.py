#!/usr/bin/env python3
"""What a waiting prompt costs, and how well it keeps its pace.

Runs colourpager under a pseudo-terminal on a file of many pages, lets the
More prompt animate for a while and measures:
  - the CPU the process used while it waited (goal: at most 0.2% of one core);
  - drawings per second against the nominal rate, 1e6 / (poll-us * (speed*100 + 1))
    (goal: within 5%);
  - the shortest and longest gap between two drawings (how even the animation is);
  - the delay from a key ("y") to the program's reaction, the blanking of the
    prompt (goal: at most 10 ms).

Usage: bench/idle_prompt.py [--binary PATH] [--seconds 10] [--poll-us 200] [--keys 20]
"""
import argparse
import os
import pty
import re
import select
import signal
import statistics
import struct
import sys
import tempfile
import termios
import time
import fcntl

SCREEN_LENGTH = 24
FRAME_AT = re.compile(rb"\x1b\[%d;33H" % SCREEN_LENGTH)
BLANKING = b"\x1b[%d;33H" % SCREEN_LENGTH + b" " * 17


def cpu_seconds(pid):
    """CPU time of the process so far, in seconds, to the nanosecond where the kernel tells it."""
    try:
        with open(f"/proc/{pid}/schedstat") as f:
            return int(f.read().split()[0]) / 1e9
    except (OSError, ValueError, IndexError):
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def start(binary, path, poll_us):
    pid, master = pty.fork()
    if pid == 0:
        os.execv(binary, [binary, "--screen-length", str(SCREEN_LENGTH), "--poll-us", str(poll_us), path])
    fcntl.ioctl(master, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    return pid, master


def read_for(master, seconds, sink):
    """Reads what arrives for the given time; appends (time, bytes) to sink."""
    end = time.monotonic() + seconds
    while (left := end - time.monotonic()) > 0:
        ready, _, _ = select.select([master], [], [], left)
        if ready:
            try:
                data = os.read(master, 65536)
            except OSError:
                return False
            if not data:
                return False
            sink.append((time.monotonic(), data))
    return True


def wait_for(master, pattern, deadline):
    """Reads until pattern shows up in what arrived; returns the time it did."""
    seen = b""
    end = time.monotonic() + deadline
    while time.monotonic() < end:
        ready, _, _ = select.select([master], [], [], 0.5)
        if ready:
            data = os.read(master, 65536)
            now = time.monotonic()
            seen += data
            if pattern in seen:
                return now, seen
    raise TimeoutError(f"no {pattern!r} within {deadline} s")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", default=os.path.join(os.path.dirname(__file__), "..", "build", "runner", "colourpager"))
    parser.add_argument("--seconds", type=float, default=10)
    parser.add_argument("--poll-us", type=int, default=200)
    parser.add_argument("--keys", type=int, default=20)
    args = parser.parse_args()
    speed = 5

    with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as text:
        for line in range(1, (args.keys + 2) * (SCREEN_LENGTH - 1) + 2):
            text.write(f"Line {line} of a long bulletin, for the idle prompt's benchmark.\n")
    pid, master = start(args.binary, text.name, args.poll_us)
    try:
        # The first page, then the first frame of the More prompt.
        wait_for(master, b"\x1b[%d;33H" % SCREEN_LENGTH, 10)
        cpu_before = cpu_seconds(pid)
        wall_before = time.monotonic()
        chunks = []
        read_for(master, args.seconds, chunks)
        wall = time.monotonic() - wall_before
        cpu = cpu_seconds(pid) - cpu_before

        # Every drawing starts with the cursor placed at column 33 of the bottom row.
        times = []
        for when, data in chunks:
            times += [when] * len(FRAME_AT.findall(data))
        rate = (len(times) - 1) / (times[-1] - times[0]) if len(times) > 1 else 0.0
        gaps = [1000 * (b - a) for a, b in zip(times, times[1:])] or [0.0]
        nominal = 1e6 / (args.poll_us * (speed * 100 + 1))

        delays = []
        for _ in range(args.keys):
            # Let the prompt of the new page start before answering it.
            wait_for(master, b"\x1b[%d;33H" % SCREEN_LENGTH, 10)
            sent = time.monotonic()
            os.write(master, b"y")
            reacted, _ = wait_for(master, BLANKING, 10)
            delays.append((reacted - sent) * 1000)
    finally:
        os.kill(pid, signal.SIGTERM)
        os.waitpid(pid, 0)
        os.unlink(text.name)

    print(f"idle prompt, {wall:.1f} s at --poll-us {args.poll_us}, speed {speed}")
    print(f"  CPU used:         {100 * cpu / wall:.3f}% of one core   (goal: at most 0.2%)")
    print(f"  drawings per s:   {rate:.3f}, nominal {nominal:.3f}, off by {100 * (rate / nominal - 1):+.2f}%   (goal: within 5%)")
    print(f"  gap between drawings: {min(gaps):.1f} to {max(gaps):.1f} ms, nominal {1000 / nominal:.1f} ms")
    print(f"  key to reaction:  median {statistics.median(delays):.2f} ms, worst {max(delays):.2f} ms over {len(delays)} keys   (goal: at most 10 ms)")


if __name__ == "__main__":
    sys.exit(main())
