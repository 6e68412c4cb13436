"""The CPU time a process has used, for the benchmark scripts."""
import os


def cpu_seconds(pid):
    """CPU time of the process so far, in seconds, to the nanosecond where the kernel tells it."""
    try:
        with open(f"/proc/{pid}/schedstat") as f:
            return int(f.read().split()[0]) / 1e9
    except (OSError, ValueError, IndexError):
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
