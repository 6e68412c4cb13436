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

Then, on a More prompt under a flood of ignored keys ("x", typed as fast as
the terminal takes them, for --flood-seconds):
  - drawings per second against the nominal rate (the flood must not change it);
  - the CPU the process used;
  - the keys answered per second: one per poll, so about 1e6 / poll-us. Keys
    are answered in order, so the count is exact: every key typed before a
    final "y", over the time from the first key to the reaction to the "y".

And last, the time from SIGTERM to the end of the process while its output
is blocked: colourpager shows a long file with --screen-length 32767 on a
terminal that nobody reads, so it soon waits for room on its output; then
SIGTERM, and the time until waitpid returns, --stops times (median and worst).

Usage: bench/idle_prompt.py [--binary PATH] [--seconds 10] [--poll-us 200] [--keys 20]
                            [--flood-seconds 5] [--stops 10]
"""
import argparse
import os
import platform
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

from process_cpu import cpu_seconds

SCREEN_LENGTH = 24
FRAME_START = b"\x1b[%d;33H" % SCREEN_LENGTH
FRAME_AT = re.compile(re.escape(FRAME_START))
BLANKING = FRAME_START + b" " * 17


def start(binary, path, poll_us, screen_length=SCREEN_LENGTH):
    pid, master = pty.fork()
    if pid == 0:
        os.execv(binary, [binary, "--screen-length", str(screen_length), "--poll-us", str(poll_us), path])
    fcntl.ioctl(master, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    return pid, master


def write_text(lines):
    """A temporary text file of that many numbered lines; the caller removes it."""
    with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as text:
        for line in range(1, lines + 1):
            text.write(f"Line {line} of a long bulletin, for the idle prompt's benchmark.\n")
    return text.name


def frame_times(chunks):
    """The times of the drawings in what arrived: one per cursor placement on the bottom row.

    The chunks are joined first, so a placement split between two reads still counts."""
    times, joined, start = [], b"", 0
    for when, data in chunks:
        joined += data
        for match in FRAME_AT.finditer(joined, start):
            times.append(when)
            start = match.end()
        start = max(start, len(joined) - len(FRAME_START) + 1)
    return times


def flood(binary, poll_us, seconds):
    """A More prompt under a flood of ignored keys: drawings, CPU and keys answered."""
    path = write_text(2 * SCREEN_LENGTH)
    pid, master = start(binary, path, poll_us)
    try:
        wait_for(master, FRAME_START, 10)
        flags = fcntl.fcntl(master, fcntl.F_GETFL)
        fcntl.fcntl(master, fcntl.F_SETFL, flags | os.O_NONBLOCK)
        block = b"x" * 4096
        typed = 0
        chunks = []
        cpu_before = cpu_seconds(pid)
        first_key = time.monotonic()
        end = first_key + seconds
        while (now := time.monotonic()) < end:
            # Keys whenever the terminal has room, output whenever it comes.
            readable, writable, _ = select.select([master], [master], [], end - now)
            if writable:
                try:
                    typed += os.write(master, block)
                except BlockingIOError:
                    pass
            if readable:
                chunks.append((time.monotonic(), os.read(master, 65536)))
        wall = time.monotonic() - first_key
        cpu = cpu_seconds(pid) - cpu_before
        fcntl.fcntl(master, fcntl.F_SETFL, flags)
        # The "y" waits behind every key still queued: its answer comes once all are answered.
        os.write(master, b"y")
        reacted, _ = wait_for(master, BLANKING, 60)
        answered = (typed + 1) / (reacted - first_key)
    finally:
        os.kill(pid, signal.SIGTERM)
        os.waitpid(pid, 0)
        os.close(master)
        os.unlink(path)
    times = frame_times(chunks)
    rate = (len(times) - 1) / (times[-1] - times[0]) if len(times) > 1 else 0.0
    return wall, cpu, rate, answered, typed


# The number of ppoll on the machines the benchmark runs on.
PPOLL = {"x86_64": 271, "aarch64": 73}


def waiting_without_time_limit(pid):
    """Whether the process is blocked in a ppoll with no timeout: a wait for room on its output."""
    try:
        with open(f"/proc/{pid}/syscall") as f:
            fields = f.read().split()
    except OSError:
        return False
    # "number fds nfds timeout sigmask ...": the timeout is NULL.
    return len(fields) > 3 and fields[0] == str(PPOLL[platform.machine()]) and fields[3] == "0x0"


def stop_blocked(binary, poll_us):
    """Seconds from SIGTERM to the end of a colourpager whose output is blocked."""
    path = write_text(40000)
    pid, master = start(binary, path, poll_us, screen_length=32767)
    status = None
    try:
        end = time.monotonic() + 10
        while not waiting_without_time_limit(pid):
            if time.monotonic() > end:
                raise TimeoutError("colourpager never blocked on its output")
            time.sleep(0.01)
        sent = time.monotonic()
        os.kill(pid, signal.SIGTERM)
        _, status = os.waitpid(pid, 0)
        gone = time.monotonic()
    finally:
        if status is None:
            os.kill(pid, signal.SIGKILL)
            os.waitpid(pid, 0)
        os.close(master)
        os.unlink(path)
    if os.waitstatus_to_exitcode(status) != 128 + signal.SIGTERM:
        raise RuntimeError(f"colourpager ended with {os.waitstatus_to_exitcode(status)}, not {128 + signal.SIGTERM}")
    return gone - sent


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
    parser.add_argument("--flood-seconds", type=float, default=5)
    parser.add_argument("--stops", type=int, default=10)
    args = parser.parse_args()
    if platform.machine() not in PPOLL:
        sys.exit(f"idle_prompt.py: the number of ppoll on {platform.machine()} is not known")
    speed = 5

    path = write_text((args.keys + 2) * (SCREEN_LENGTH - 1) + 1)
    pid, master = start(args.binary, path, args.poll_us)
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
        times = frame_times(chunks)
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
        os.close(master)
        os.unlink(path)

    print(f"idle prompt, {wall:.1f} s at --poll-us {args.poll_us}, speed {speed}")
    print(f"  CPU used:         {100 * cpu / wall:.3f}% of one core   (goal: at most 0.2%)")
    print(f"  drawings per s:   {rate:.3f}, nominal {nominal:.3f}, off by {100 * (rate / nominal - 1):+.2f}%   (goal: within 5%)")
    print(f"  gap between drawings: {min(gaps):.1f} to {max(gaps):.1f} ms, nominal {1000 / nominal:.1f} ms")
    print(f"  key to reaction:  median {statistics.median(delays):.2f} ms, worst {max(delays):.2f} ms over {len(delays)} keys   (goal: at most 10 ms)")

    wall, cpu, rate, answered, typed = flood(args.binary, args.poll_us, args.flood_seconds)
    print(f"flood of ignored keys, {wall:.1f} s at --poll-us {args.poll_us}, speed {speed}")
    print(f"  drawings per s:   {rate:.3f}, nominal {nominal:.3f}, off by {100 * (rate / nominal - 1):+.2f}%")
    print(f"  CPU used:         {100 * cpu / wall:.2f}% of one core")
    print(f"  keys answered:    {answered:.0f} per s ({typed} typed), one per poll would be {1e6 / args.poll_us:.0f}")

    stops = [1000 * stop_blocked(args.binary, args.poll_us) for _ in range(args.stops)]
    print(f"SIGTERM with the output blocked, {len(stops)} times")
    print(f"  to the end:       median {statistics.median(stops):.2f} ms, worst {max(stops):.2f} ms")


if __name__ == "__main__":
    sys.exit(main())
