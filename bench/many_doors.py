#!/usr/bin/env python3
"""What 100 socket doors cost while their callers read, and how they end.

Starts colourpager as 100 socket doors at once, as a BBS on Linux would: each
caller's TCP connection on the loopback interface is accepted, its descriptor
left open in the door and named in a DOOR32.SYS (comm type 2). Every door shows
a 60-line file at the default pace and speed and waits at the More prompt. Then:
  - how long it took from the first door's start until all were at the prompt;
  - the CPU all the doors use together over 10 s (goals: 1,000 doors at most
    a quarter of a core, 3,000 at most half a core), and per frame of the
    prompt's animation the callers received;
  - the memory of each door, as its proportional set size (PSS: its own pages,
    and its share of those it shares with the other doors), and the memory a
    waiting door wakes to: the pages of its own (its program's and its data's,
    shared libraries left out) it touches over a second at the prompt (ten
    wakes, each touching the same ones), from the kernel's referenced bits
    (/proc/PID/clear_refs, then Referenced in smaps);
  - a fifth of the callers hang up: how long each door takes to end (goal:
    within a second each) and its exit status;
  - the rest answer "n": each must end with 0, its connection closed after
    the closing reset;
  - that no door is left running;
  - then, as the floor of what the waits and the sends cost any door, the
    same number of frame_floor_door programs (bench/frame_floor_door.c: a wait
    of 100 ms, one frame sent, over and over) on connections of their own,
    their CPU per frame and the pages they wake to measured the same way
    (skipped with a line when the program is not built); and colourpager's
    figures against the floor's (goal for the CPU: at most 1.15).

Usage: bench/many_doors.py [--binary PATH] [--floor-binary PATH] [--doors 100] [--seconds 10]
"""
import argparse
import os
import re
import selectors
import socket
import statistics
import subprocess
import sys
import tempfile
import time

from process_cpu import cpu_seconds

MORE_FRAME = b"\x1b[24;33H"  # the More prompt's first frame, on row 24
SESSION_END = b"\x1b[0m\r\n"


class Door:
    """One caller's connection and the colourpager serving it (or, with floor, the floor's door)."""

    def __init__(self, binary, listener, text, folder, number, floor=False):
        self.caller = socket.create_connection(listener.getsockname())
        accepted, _ = listener.accept()
        if floor:
            command = [binary, str(accepted.fileno()), "24"]
        else:
            drop_file = os.path.join(folder, f"node{number}", "door32.sys")
            os.makedirs(os.path.dirname(drop_file))
            with open(drop_file, "w") as f:
                f.write("\r\n".join(["2", str(accepted.fileno()), "115200", "Bench BBS", str(number),
                                     f"Caller {number}", f"caller{number}", "100", "60", "1", str(number)]) + "\r\n")
            command = [binary, "--dropfile", drop_file, text]
        self.process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        pass_fds=(accepted.fileno(),))
        accepted.close()
        self.caller.setblocking(False)
        self.received = b""
        self.closed = False

    def take(self):
        """Reads what has come; notes the door's end of the connection."""
        try:
            data = self.caller.recv(65536)
        except BlockingIOError:
            return
        except ConnectionResetError:
            data = b""
        if data:
            self.received += data
        else:
            self.closed = True


def read_until(selector, condition, deadline):
    """Reads every caller's connection until the condition holds; raises at the deadline."""
    end = time.monotonic() + deadline
    while not condition():
        left = end - time.monotonic()
        if left <= 0:
            raise TimeoutError("the doors did not get there in time")
        for key, _ in selector.select(min(left, 0.05)):
            door = key.data
            door.take()
            if door.closed:
                selector.unregister(door.caller)


def read_for(selector, seconds):
    """Keeps every connection drained for the time given, as a caller's client would."""
    end = time.monotonic() + seconds
    while (left := end - time.monotonic()) > 0:
        for key, _ in selector.select(left):
            key.data.take()


def wait_for_exits(doors, deadline):
    """Polls until every door has ended; the time each took, measured from the call."""
    start = time.monotonic()
    taken = {}
    while len(taken) < len(doors):
        now = time.monotonic()
        if now - start > deadline:
            break
        for door in doors:
            if door not in taken and door.process.poll() is not None:
                taken[door] = now - start
        time.sleep(0.001)
    return taken


def proportional_set_kib(pid):
    """The process's proportional set size in KiB, from /proc/PID/smaps_rollup; None when the kernel does not say."""
    try:
        with open(f"/proc/{pid}/smaps_rollup") as f:
            for line in f:
                if line.startswith("Pss:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


def touched_while_waiting(selector, doors, seconds=1.0):
    """The median KiB of its own memory each door touched over the given time, its callers read meanwhile; None when the kernel does not say.

    The kernel's referenced bits of every door are cleared, then read back in the
    same order once the time has passed, so each door is watched about as long.
    """
    watched = []
    for door in doors:
        try:
            with open(f"/proc/{door.process.pid}/clear_refs", "w") as f:
                f.write("1")
            watched.append(door)
        except OSError:
            pass
    read_for(selector, seconds)
    sizes = [size for size in (touched_kib(door.process.pid) for door in watched) if size is not None]
    return statistics.median(sizes) if sizes else None


def touched_kib(pid):
    """The KiB of the process's own memory referenced since its bits were cleared: its program's pages and its data's.

    Shared libraries are left out: where other processes map the same pages, the
    kernel reports them referenced by every process, whoever touched them.
    """
    total = 0
    in_library = False
    try:
        with open(f"/proc/{pid}/smaps") as f:
            for line in f:
                fields = line.split()
                if re.match(r"[0-9a-f]+-[0-9a-f]+ ", line):
                    path = fields[5] if len(fields) > 5 else ""
                    in_library = re.search(r"\.so(\.|$)", path) is not None
                elif fields[0] == "Referenced:" and not in_library:
                    total += int(fields[1])
    except OSError:
        return None
    return total


def print_touched(touched, seconds=1.0):
    if touched is None:
        print("  memory touched while waiting: the kernel does not say")
    else:
        print(f"  memory touched while waiting: median {touched:.0f} KiB a door in {seconds:.0f} s "
              f"({seconds * 10:.0f} wakes, each touching the same; its program's and its data's)")


def measure_waiting(selector, doors, seconds):
    """Drains every connection for the time given; prints the doors' CPU in all and per frame."""
    cpu_before = sum(cpu_seconds(d.process.pid) for d in doors)
    received_before = {d: len(d.received) for d in doors}
    wall_before = time.monotonic()
    read_for(selector, seconds)
    wall = time.monotonic() - wall_before
    cpu = sum(cpu_seconds(d.process.pid) for d in doors) - cpu_before
    cores = cpu / wall
    frames = sum(d.received[received_before[d]:].count(MORE_FRAME) for d in doors)
    print(f"CPU of all doors over {wall:.1f} s: {cores:.4f} of a core "
          f"({cores / len(doors) * 100:.4f}% of a core per door)")
    if frames:
        print(f"  {frames} prompt frames drawn in all ({frames / wall / len(doors):.1f} a second a door): "
              f"{cpu / frames * 1e6:.1f} us of CPU a frame")
    return cores


def measure_floor(binary, count, seconds):
    """The floor's doors, as many as colourpager's, measured as they were: whether all ended, their CPU in cores and the memory they touched."""
    if not os.access(binary, os.X_OK):
        print(f"floor: {binary} is not built: skipped")
        return True, None, None
    listener = socket.create_server(("127.0.0.1", 0), backlog=count)
    selector = selectors.DefaultSelector()
    doors = []
    try:
        for number in range(1, count + 1):
            door = Door(binary, listener, None, None, number, floor=True)
            doors.append(door)
            selector.register(door.caller, selectors.EVENT_READ, door)
        read_until(selector, lambda: all(MORE_FRAME in d.received for d in doors), 30 + count / 10)
        print(f"floor: {count} frame_floor_door programs, each waiting and sending a frame 10 times a second")
        cores = measure_waiting(selector, doors, seconds)
        touched = touched_while_waiting(selector, doors)
        print_touched(touched)
        for door in doors:
            door.caller.close()
        ended = wait_for_exits(doors, 10)
        return len(ended) == len(doors), cores, touched
    finally:
        for door in doors:
            if door.process.poll() is None:
                door.process.kill()
                door.process.wait()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", default=os.path.join(os.path.dirname(__file__), "..", "build", "runner", "colourpager"))
    parser.add_argument("--floor-binary",
                        default=os.path.join(os.path.dirname(__file__), "..", "build", "bench", "frame_floor_door"))
    parser.add_argument("--doors", type=int, default=100)
    parser.add_argument("--seconds", type=float, default=10)
    args = parser.parse_args()

    with tempfile.TemporaryDirectory(prefix="many-doors-") as folder:
        text = os.path.join(folder, "bulletin.txt")
        with open(text, "w") as f:
            for line in range(1, 61):
                f.write(f"Line {line} of the bulletin, shown to many callers at once.\r\n")
        listener = socket.create_server(("127.0.0.1", 0), backlog=args.doors)
        selector = selectors.DefaultSelector()
        doors = []
        cores = touched = None
        try:
            started = time.monotonic()
            for number in range(1, args.doors + 1):
                door = Door(args.binary, listener, text, folder, number)
                doors.append(door)
                selector.register(door.caller, selectors.EVENT_READ, door)
            read_until(selector, lambda: all(MORE_FRAME in d.received for d in doors), 30 + args.doors / 10)
            print(f"{len(doors)} socket doors waiting at the More prompt, "
                  f"all there {time.monotonic() - started:.2f} s after the first was started")

            cores = measure_waiting(selector, doors, args.seconds)
            touched = touched_while_waiting(selector, doors)
            print_touched(touched)
            sizes = [size for size in (proportional_set_kib(d.process.pid) for d in doors) if size is not None]
            if sizes:
                print(f"memory: PSS per door median {statistics.median(sizes):.0f} KiB, largest {max(sizes)} KiB, "
                      f"all doors together {sum(sizes) / 1024:.1f} MiB")

            leaving = doors[: len(doors) // 5]
            staying = doors[len(doors) // 5:]
            for door in leaving:
                selector.unregister(door.caller)
                door.caller.close()
            ended = wait_for_exits(leaving, 10)
            times = sorted(ended.values())
            statuses = sorted({d.process.returncode for d in ended})
            late = sum(1 for t in times if t > 1.0)
            print(f"{len(leaving)} callers hung up at once: {len(ended)} doors ended, exit statuses {statuses}; "
                  f"time to end median {statistics.median(times) * 1000:.1f} ms, "
                  f"longest {times[-1] * 1000:.1f} ms, over a second: {late + len(leaving) - len(ended)}")

            for door in staying:
                door.caller.setblocking(True)
                door.caller.sendall(b"n")
                door.caller.setblocking(False)
            read_until(selector, lambda: all(d.closed for d in staying), 10)
            ended = wait_for_exits(staying, 10)
            statuses = sorted({d.process.returncode for d in ended})
            reset_last = sum(1 for d in staying if d.received.endswith(SESSION_END))
            print(f"{len(staying)} callers answered \"n\": {len(ended)} doors ended, exit statuses {statuses}, "
                  f"{reset_last} with the closing reset last")
        finally:
            running = [d for d in doors if d.process.poll() is None]
            for door in running:
                door.process.kill()
                door.process.wait()
            print(f"doors left running: {len(running)}")
            ok = not running and all(d.process.returncode == 0 for d in doors)
    floor_ok, floor_cores, floor_touched = measure_floor(args.floor_binary, args.doors, args.seconds)
    if floor_cores and cores is not None:
        print(f"colourpager ÷ floor: CPU {cores / floor_cores:.2f} (goal: at most 1.15)", end="")
        if touched is not None and floor_touched:
            print(f", memory touched while waiting {touched / floor_touched:.2f}", end="")
        print()
    return 0 if ok and floor_ok else 1


if __name__ == "__main__":
    sys.exit(main())
