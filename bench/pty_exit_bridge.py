#!/usr/bin/env python3
"""How long a stdio door must linger so a BBS that stops at its exit gets its last bytes.

Runs colourpager as a stdio door on a pseudo-terminal, as a BBS on Linux
does, with the bench as the BBS's bridge: it waits on the master and on a
pidfd of the door, and on each wake first looks whether the door has ended,
and then stops at once, reading nothing more; otherwise it reads what the
master holds. After it stopped, the bench reads the rest the master still
holds: a run whose closing bytes came only then lost them.

The door's end is held back by each of the given delays in turn (the
exit_delay module preloaded: the door's code is done, its output still
open), which is what a linger of that length after the last write does. So
the delays measure the linger a build needs when the build has none of its
own (give --binary a build of an older commit); on a build that lingers
itself they add to its own linger, and delay 0 is the build as it stands.

The endings, each with its last bytes:
  end:    a short file read to its end, Enter at the Press-Enter prompt; the
          closing ESC [0m CR LF
  idle:   --idle-timeout 1 at the More prompt; the closing reset and the
          goodbye line
  timeup: --time-left 1 at the More prompt; the closing reset and the
          time-up line

--busy N starts N busy loops; with --cpus the bench, the door and the busy
loops all run on those processors only, so the door and the bridge wait
their turns behind the loops; --nice gives the bridge and the door a lower
priority than the loops.

It prints first what the slave's side can see of bytes the master has not
read (whether anything there could tell the door when the BBS has read):
the slave's output queue (TIOCOUTQ), how long a drain (tcdrain) takes, and
whether the slave still reports room to write (POLLOUT). Then, for each
ending and delay, how many runs lost bytes, and the most bytes one run lost.

Usage: bench/pty_exit_bridge.py [--binary PATH] [--preload PATH] [--runs 20]
                                [--delays 0,10,25,50,100,200] [--endings end,idle,timeup]
                                [--busy 0] [--cpus 0,1] [--nice 0] [--nap-ms 0]
"""
import argparse
import fcntl
import os
import select
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time

ROWS = 24
DEADLINE = 10.0
SESSION_END = b"\x1b[0m\r\n"
PRESS_ENTER_ROW = b"\x1b[%d;1H" % ROWS  # the Press-Enter prompt of a short file starts on the bottom row


def numbered_lines(count):
    return "".join(f"L{n:02d} Hello, World 42. (x) [y] {{z}} <w> ok!\r\n" for n in range(1, count + 1))


ENDINGS = {
    # name: (options before FILE, lines of the file, key sent once the output holds the text, last bytes)
    "end": (["--idle-timeout", "30"], 3, (PRESS_ENTER_ROW, b"\r"), SESSION_END),
    "idle": (["--idle-timeout", "1"], 60, None, SESSION_END + b"No key for 1 seconds: the session ends. Goodbye!\r\n"),
    "timeup": (["--time-left", "1"], 60, None, SESSION_END + b"Your time is up. Goodbye!\r\n"),
}


def start_door(binary, arguments, environment):
    """The door on a new pseudo-terminal of ROWS by 80, its controlling one; its pid and the master."""
    master, slave = os.openpty()
    fcntl.ioctl(master, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, 80, 0, 0))
    pid = os.fork()
    if pid == 0:
        os.setsid()
        fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
        os.dup2(slave, 0)
        os.dup2(slave, 1)
        null = os.open(os.devnull, os.O_WRONLY)
        os.dup2(null, 2)
        os.execve(binary, [binary, *arguments], environment)
    os.close(slave)
    return pid, master


def one_run(binary, ending, path, environment, nap):
    """The bytes the door's last ones lacked when the bridge stopped (0: none lost), or None when
    the run went wrong (the door did not end, or its last bytes never came at all)."""
    options, _, key, last = ending
    pid, master = start_door(binary, [*options, path, "1"], environment)
    pidfd = os.pidfd_open(pid)
    os.set_blocking(master, False)
    poller = select.poll()
    poller.register(master, select.POLLIN)
    poller.register(pidfd, select.POLLIN)
    received = b""
    key_sent = key is None
    ended = False
    end = time.monotonic() + DEADLINE
    try:
        while time.monotonic() < end:
            ready = dict(poller.poll(100))
            # The door has ended: the bridge stops copying, whatever the master still holds.
            if pidfd in ready:
                ended = True
                break
            if master in ready:
                try:
                    received += os.read(master, 65536)
                except BlockingIOError:
                    pass
                except OSError:
                    poller.unregister(master)
            if not key_sent and key[0] in received:
                os.write(master, key[1])
                key_sent = True
            if nap > 0:
                time.sleep(nap)
        cut = len(received)
        # What the bridge left behind.
        while True:
            try:
                chunk = os.read(master, 65536)
            except (BlockingIOError, OSError):
                break
            if not chunk:
                break
            received += chunk
    finally:
        if not ended:
            os.kill(pid, signal.SIGKILL)
        os.waitpid(pid, 0)
        os.close(pidfd)
        os.close(master)
    if not ended or not received.endswith(last):
        return None
    return len(received) - cut


def what_the_slave_sees():
    """What the slave's side tells of bytes written and not yet read on the master."""
    master, slave = os.openpty()
    try:
        unread = os.write(slave, b"x" * 100)
        # The bytes reach the master's side on the kernel's own schedule.
        select.select([master], [], [], DEADLINE)
        queue = struct.unpack("i", fcntl.ioctl(slave, termios.TIOCOUTQ, b"\0\0\0\0"))[0]
        began = time.perf_counter()
        termios.tcdrain(slave)
        drain = (time.perf_counter() - began) * 1e6
        poller = select.poll()
        poller.register(slave, select.POLLOUT)
        room = bool(poller.poll(0))
        waiting = struct.unpack("i", fcntl.ioctl(master, termios.FIONREAD, b"\0\0\0\0"))[0]
    finally:
        os.close(slave)
        os.close(master)
    return (f"{unread} bytes written on the slave, {waiting} unread on the master: the slave's output queue "
            f"reads {queue}, a drain took {drain:.0f} us, room to write: {'yes' if room else 'no'}")


def start_busy_loops(count):
    return [subprocess.Popen([sys.executable, "-c", "while True: pass"]) for _ in range(count)]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--binary", default=os.path.join(here, "..", "build", "runner", "colourpager"))
    parser.add_argument("--preload", default=os.path.join(here, "..", "build", "bench", "exit_delay.so"))
    parser.add_argument("--runs", type=int, default=20, help="runs of each ending and delay")
    parser.add_argument("--delays", default="0,10,25,50,100,200", help="milliseconds, comma-separated")
    parser.add_argument("--endings", default="end,idle,timeup")
    parser.add_argument("--busy", type=int, default=0, help="busy loops running meanwhile")
    parser.add_argument("--cpus", default="", help="processors everything runs on, comma-separated")
    parser.add_argument("--nap-ms", type=float, default=0, help="the bridge's pause after each turn")
    parser.add_argument("--nice", type=int, default=0, help="niceness of the bridge and the door, not the loops")
    arguments = parser.parse_args()
    binary = os.path.abspath(arguments.binary)
    preload = os.path.abspath(arguments.preload)
    delays = [int(delay) for delay in arguments.delays.split(",")]
    endings = arguments.endings.split(",")
    if any(delay > 0 for delay in delays) and not os.path.exists(preload):
        sys.exit(f"{preload} is missing: build the exit_delay target")
    if arguments.cpus:
        os.sched_setaffinity(0, {int(cpu) for cpu in arguments.cpus.split(",")})

    print(f"kernel {os.uname().release}: {what_the_slave_sees()}")
    busy = start_busy_loops(arguments.busy)
    os.nice(arguments.nice)
    lost = {(name, delay): [] for name in endings for delay in delays}
    broken = {key: 0 for key in lost}
    try:
        with tempfile.TemporaryDirectory() as folder:
            paths = {}
            for name in endings:
                paths[name] = os.path.join(folder, f"{name}.txt")
                with open(paths[name], "w") as text:
                    text.write(numbered_lines(ENDINGS[name][1]))
            # Round after round of every ending and delay, so a change in the
            # machine's load meanwhile falls on all of them alike.
            for _ in range(arguments.runs):
                for name in endings:
                    for delay in delays:
                        environment = dict(os.environ)
                        if delay > 0:
                            environment["LD_PRELOAD"] = preload
                            environment["EXIT_DELAY_MS"] = str(delay)
                        result = one_run(binary, ENDINGS[name], paths[name], environment, arguments.nap_ms / 1000)
                        if result is None:
                            broken[(name, delay)] += 1
                        else:
                            lost[(name, delay)].append(result)
    finally:
        for loop in busy:
            loop.kill()
            loop.wait()

    load = f"{arguments.busy} busy loops" + (f" on processors {arguments.cpus}" if arguments.cpus else "")
    if arguments.nice:
        load += f", the bridge and the door at niceness {arguments.nice}"
    if arguments.nap_ms:
        load += f", the bridge pausing {arguments.nap_ms:g} ms after each turn"
    print(f"{binary}, {arguments.runs} runs each, {load}")
    print("runs that lost bytes (the most one run lost), by the delay at the door's exit:")
    print(f"{'':8}" + "".join(f"{str(delay) + ' ms':>14}" for delay in delays))
    for name in endings:
        cells = []
        for delay in delays:
            counts = lost[(name, delay)]
            losing = [count for count in counts if count > 0]
            cell = f"{len(losing)}/{len(counts)}" + (f" ({max(losing)})" if losing else "")
            if broken[(name, delay)]:
                cell += f" !{broken[(name, delay)]}"
            cells.append(f"{cell:>14}")
        print(f"{name:8}" + "".join(cells))
    if any(broken.values()):
        print("!N: runs that went wrong (no end within the deadline, or the last bytes never came)")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
