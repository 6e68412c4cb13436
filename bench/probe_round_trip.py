#!/usr/bin/env python3
"""What asking the caller's terminal costs the first page of a socket door.

Starts colourpager as a socket door on a loopback TCP connection, as a BBS on
Linux would (the caller's socket inherited and named in DOOR32.SYS), with the
bench as the caller's terminal. The terminal answers each cursor-position
question a fixed delay after it reads it: that delay plays the round trip to
a caller far away. Measured, as the median of the rounds, from the door's
start to the first page (its erase-display; the prompt's frames after it
come at the pace of the polls, the same in both):
  - a door that asks nothing (--screen-length and --charset given);
  - a door that asks the rows and the charset, its caller answering as a
    UTF-8 terminal of 30 rows.
The difference is what the questions add (goal: at most one round trip).

Usage: bench/probe_round_trip.py [--binary PATH] [--round-trip-ms 20] [--rounds 15]
"""
import argparse
import os
import selectors
import socket
import statistics
import subprocess
import sys
import tempfile
import time

QUESTION = b"\x1b[6n"
DEADLINE = 10.0


FIRST_PAGE = b"\x1b[2J"


def one_round(binary, folder, text, options, rows, delay):
    """Seconds from the door's start to its first page."""
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)
    caller = socket.create_connection(listener.getsockname())
    # As telnet clients do: a small write goes at once, not behind the last one's acknowledgement.
    caller.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    accepted, _ = listener.accept()
    listener.close()
    drop_file = os.path.join(folder, "door32.sys")
    with open(drop_file, "w") as f:
        f.write("\r\n".join(["2", str(accepted.fileno()), "115200", "Bench BBS", "1", "Caller", "caller", "100",
                             "60", "1", "1"]) + "\r\n")
    start = time.monotonic()
    door = subprocess.Popen([binary, "--dropfile", drop_file, *options, text, "1"], stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, pass_fds=(accepted.fileno(),))
    accepted.close()
    caller.setblocking(False)
    selector = selectors.DefaultSelector()
    selector.register(caller, selectors.EVENT_READ)
    received = b""
    asked = 0
    due = []  # (moment, answer) not yet sent
    try:
        while time.monotonic() - start < DEADLINE:
            now = time.monotonic()
            answers = b""
            while due and due[0][0] <= now:
                answers += due.pop(0)[1]
            if answers:
                caller.sendall(answers)
            timeout = max(0.0, due[0][0] - now) if due else 0.05
            if selector.select(timeout):
                data = caller.recv(65536)
                if not data:
                    break
                received += data
                if FIRST_PAGE in received:
                    return time.monotonic() - start
                # The terminal answers each question once it has read it:
                # the rows first, then the column one glyph reached.
                while received.count(QUESTION) > asked:
                    answer = b"\x1b[%d;80R" % rows if asked == 0 else b"\x1b[%d;2R" % rows
                    due.append((time.monotonic() + delay, answer))
                    asked += 1
        raise RuntimeError("no first page within %d s" % DEADLINE)
    finally:
        caller.close()
        door.kill()
        door.wait()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--binary", default=os.path.join(os.path.dirname(__file__), "..", "build", "runner",
                                                         "colourpager"))
    parser.add_argument("--round-trip-ms", type=float, default=20.0)
    parser.add_argument("--rounds", type=int, default=15)
    arguments = parser.parse_args()
    delay = arguments.round_trip_ms / 1000.0
    with tempfile.TemporaryDirectory() as folder:
        text = os.path.join(folder, "news.txt")
        with open(text, "w") as f:
            f.write("".join("Line %d of the news.\r\n" % n for n in range(1, 101)))
        silent = [one_round(arguments.binary, folder, text, ["--screen-length", "30", "--charset", "cp437"], 30,
                            delay) for _ in range(arguments.rounds)]
        asking = [one_round(arguments.binary, folder, text, [], 30, delay) for _ in range(arguments.rounds)]
    without = statistics.median(silent) * 1000
    with_questions = statistics.median(asking) * 1000
    added = with_questions - without
    ratio = added / arguments.round_trip_ms
    print("round trip (the terminal's delay before each answer): %.1f ms" % arguments.round_trip_ms)
    print("first page, nothing asked:          %7.1f ms (median of %d)" % (without, arguments.rounds))
    print("first page, rows and charset asked: %7.1f ms (median of %d)" % (with_questions, arguments.rounds))
    print("added by the questions:             %7.1f ms = %.2f round trips (goal: at most 1)" % (added, ratio))
    return 0 if ratio <= 1.25 else 1


if __name__ == "__main__":
    sys.exit(main())
