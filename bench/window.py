#!/usr/bin/env python3
"""The game in a window, as a player on a machine without a GPU sees it: Mesa's llvmpipe with two
threads (LP_NUM_THREADS=2) on a virtual display (Xvfb, started here on a free display number, so
that its own CPU is not counted). Prints one JSON object:
  play_<W>x<H>_fps           frames a second in play (autoplay) at the clock's pace, at most 60
  play_<W>x<H>_unpaced_fps   frames a second with a fixed step as fast as it goes
  play_<W>x<H>_cpu_ms        CPU of the whole process per frame, unpaced
  idle_home_cpu_percent      the home screen left alone: CPU of the whole process, in % of one
                             core, over the seconds after it settled
Each figure is the median of RUNS runs.
Usage: window.py GAME_BINARY [--runs N] [--sizes 1280x720 2400x1080] [--seconds S]"""

import argparse
import contextlib
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import procstats  # noqa: E402


@contextlib.contextmanager
def virtual_display(width, height):
    for n in range(200, 400):
        if os.path.exists(f"/tmp/.X11-unix/X{n}") or os.path.exists(f"/tmp/.X{n}-lock"):
            continue
        server = subprocess.Popen(["Xvfb", f":{n}", "-screen", "0", f"{width}x{height}x24", "-nolisten", "tcp"],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(100):
            if os.path.exists(f"/tmp/.X11-unix/X{n}") or server.poll() is not None:
                break
            time.sleep(0.05)
        if server.poll() is not None:
            continue  # taken meanwhile: the next number
        try:
            yield f":{n}"
        finally:
            server.terminate()
            server.wait()
        return
    sys.exit("window.py: no free display number for Xvfb")


def game(binary, display, args, **kw):
    env = dict(os.environ, DISPLAY=display, LP_NUM_THREADS="2")
    env.pop("WAYLAND_DISPLAY", None)
    with tempfile.TemporaryDirectory() as tmp:
        r = procstats.run([binary, "--prefs", os.path.join(tmp, "prefs.db"), *args], env=env, **kw)
    if r["status"] != 0:
        sys.exit(f"window.py: the game exited with {r['status']}:\n{r['out'][-2000:]}")
    return r


def summary(out):
    for line in reversed(out.splitlines()):
        if line.startswith("{"):
            return json.loads(line)
    sys.exit("window.py: no summary in the game's output")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("binary")
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--sizes", nargs="+", default=["1280x720", "2400x1080"])
    ap.add_argument("--seconds", type=float, default=20)
    a = ap.parse_args()
    if not shutil.which("Xvfb"):
        sys.exit("window.py: Xvfb is not installed (scripts/setup.sh --dev)")
    out = {}
    for size in a.sizes:
        w, h = (int(v) for v in size.split("x"))
        paced, unpaced, cpu = [], [], []
        with virtual_display(w, h) as display:
            for _ in range(a.runs):
                s = summary(game(a.binary, display, ["--autoplay", "--size", size, "--seconds", str(a.seconds),
                                                     "--summary"])["out"])
                paced.append(s["frames"] / s["seconds"])
                frames = 900
                r = game(a.binary, display, ["--autoplay", "--size", size, "--dt", "0.0166667", "--frames",
                                             str(frames)])
                unpaced.append(frames / r["wall_s"])
                cpu.append(r["cpu_s"] * 1000 / frames)
        out[f"play_{size}_fps"] = round(statistics.median(paced), 1)
        out[f"play_{size}_unpaced_fps"] = round(statistics.median(unpaced), 1)
        out[f"play_{size}_cpu_ms"] = round(statistics.median(cpu), 2)
    # The home screen: left alone for `settle` seconds, then measured for the rest.
    settle, total = 8.0, 8.0 + a.seconds
    idle = []
    with virtual_display(1280, 720) as display:
        for _ in range(a.runs):
            marks = {}

            def sample(pid, started):
                t = time.monotonic() - started
                for name, at in (("from", settle), ("to", total - 1.0)):
                    if name not in marks and t >= at:
                        marks[name] = (t, procstats.cpu_seconds(pid))

            game(a.binary, display, ["--size", "1280x720", "--seconds", str(total)], during=sample)
            (t0, c0), (t1, c1) = marks["from"], marks["to"]
            idle.append(100.0 * (c1 - c0) / (t1 - t0))
    out["idle_home_cpu_percent"] = round(statistics.median(idle), 1)
    out["runs"] = a.runs
    print(json.dumps(out))


if __name__ == "__main__":
    main()
