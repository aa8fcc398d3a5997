"""Runs a program and measures it from outside: wall time, user + system CPU of the whole process
(reported with its exit), peak resident memory (RSS, from the same) and peak private
memory (USS: Private_Clean + Private_Dirty of /proc/PID/smaps_rollup, sampled while it runs; most
of a program's RSS is shared library code). Used by bench/peer/run.py and bench/window.py."""

import os
import subprocess
import time


def private_kib(pid):
    """Private memory of a running process in KiB, or None once it is gone."""
    try:
        with open(f"/proc/{pid}/smaps_rollup") as f:
            total = 0
            for line in f:
                if line.startswith(("Private_Clean:", "Private_Dirty:")):
                    total += int(line.split()[1])
            return total
    except (OSError, ValueError):
        return None


def cpu_seconds(pid):
    """User + system CPU of a running process so far, in seconds (kernel clock ticks)."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def run(cmd, env=None, timeout=600, sample_every=0.02, during=None):
    """Runs cmd to its end. `during(pid, started)` is called at each sample while it runs.
    Returns wall_s, cpu_s, rss_mib, uss_mib, status, out (stdout and stderr together)."""
    started = time.monotonic()
    proc = subprocess.Popen(cmd, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    out = bytearray()
    os.set_blocking(proc.stdout.fileno(), False)
    peak_private = 0
    usage = None
    status = None
    while True:
        chunk = proc.stdout.read()
        if chunk:
            out += chunk
        pid, st, ru = os.wait4(proc.pid, os.WNOHANG)
        if pid:
            status, usage = st, ru
            break
        private = private_kib(proc.pid)
        if private:
            peak_private = max(peak_private, private)
        if during:
            during(proc.pid, started)
        if time.monotonic() - started > timeout:
            proc.kill()
        time.sleep(sample_every)
    rest = proc.stdout.read()
    if rest:
        out += rest
    proc.returncode = os.waitstatus_to_exitcode(status)
    return {
        "wall_s": time.monotonic() - started,
        "cpu_s": usage.ru_utime + usage.ru_stime,
        "rss_mib": usage.ru_maxrss / 1024.0,
        "uss_mib": peak_private / 1024.0,
        "status": proc.returncode,
        "out": out.decode(errors="replace"),
    }
