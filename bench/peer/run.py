#!/usr/bin/env python3
"""The peer engine's run: our copy of the casual-arcade frame in Godot 3 (Debian's godot3-server,
headless, Bullet physics, GDScript), measured on this machine. One warm-up run of each case, then
RUNS counted ones; one JSON line per case with medians:
  empty      an empty project that quits in its first frame: whole-process start-up, peak RSS and
             USS
  birdsN     the bird scene with N birds (the counts and frames bench_game --plan gives): CPU of
             the whole process per frame over the measured frames, mean frame time, time in the
             script's physics callback, contacts and relaunches, start-up to the first frame (for
             the first count), peak RSS and USS
Usage: run.py --runs N --plan "BIRDS FRAMES" ...   (one pair a case)"""

import argparse
import json
import os
import re
import statistics
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import procstats  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
GODOT = "godot3-server"


def bench_values(out):
    values = {}
    for line in out.splitlines():
        if line.startswith("BENCH"):
            for key, value in re.findall(r"(\w+)=(-?\d+(?:\.\d+)?)", line):
                values[key] = float(value)
    return values


def godot(project, *args):
    env = dict(os.environ, LANG="en_US.UTF-8")  # Godot 3.2 complains about the C locale
    r = procstats.run([GODOT, "--path", os.path.join(HERE, project), *args], env=env, timeout=900)
    if r["status"] != 0:
        sys.exit(f"run.py: {GODOT} {project} {' '.join(args)} exited with {r['status']}:\n{r['out'][-2000:]}")
    r.update(bench_values(r["out"]))
    return r


def median(rows, key):
    values = [row[key] for row in rows if key in row]
    return round(statistics.median(values), 3) if values else None


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--plan", nargs="+", required=True, help='"BIRDS FRAMES" pairs')
    a = ap.parse_args()
    runs = max(1, a.runs)
    cases = [tuple(int(v) for v in pair.split()) for pair in a.plan]

    godot("empty")
    rows = [godot("empty") for _ in range(runs)]
    print(json.dumps({"peer": "godot3", "case": "empty", "runs": runs, "startup_ms": median(rows, "wall_s") * 1000,
                      "rss_mib": median(rows, "rss_mib"), "uss_mib": median(rows, "uss_mib")}), flush=True)
    for i, (birds, frames) in enumerate(cases):
        args = ["--fixed-fps", "60", f"--bench-birds={birds}", f"--bench-frames={frames}"]
        godot("birds", *args)
        rows = [godot("birds", *args) for _ in range(runs)]
        row = {"peer": "godot3", "case": f"birds{birds}", "runs": runs, "frames": frames,
               "cpu_per_frame_us": median(rows, "window_cpu_per_frame_us"), "frame_us": median(rows, "mean_us"),
               "script_per_frame_us": median(rows, "script_physics_process_per_frame_us"),
               "contacts": median(rows, "contacts"), "relaunches": median(rows, "relaunches"),
               "rss_mib": median(rows, "rss_mib"), "uss_mib": median(rows, "uss_mib"),
               "wall_s": median(rows, "wall_s")}
        if i == 0:
            first = [godot("birds", "--fixed-fps", "60", f"--bench-birds={birds}", "--bench-frames=1")
                     for _ in range(max(runs, 5))]
            row["startup_to_first_frame_ms"] = median(first, "wall_s") * 1000
        print(json.dumps(row), flush=True)


if __name__ == "__main__":
    main()
