#!/usr/bin/env bash
# Our game benchmark and the peer engine's in one run, so both see the same machine: the peer is
# our own copy of its scene in Godot 3 (bench/peer), so a clone needs nothing else. Prints one
# table (figure, ours, peer, ratio) with the load average before and after, and writes the same
# as JSON to build/bench.json.
#   ./scripts/bench.sh            RUNS=5 ./scripts/bench.sh      (runs of each figure; default 3)
# Builds the release preset first. What it needs beyond the build (Google Benchmark, Xvfb, Debian's
# godot3-server) comes through scripts/setup.sh. Figures are medians of RUNS runs; the window rows
# run the game on llvmpipe with two threads under Xvfb (bench/window.py).
set -euo pipefail
cd "$(dirname "$0")/.."
RUNS=${RUNS:-3}
./scripts/setup.sh --dev godot3-server >&2
cmake --preset release >/dev/null
cmake --build --preset release -j "${JOBS:-6}" --target bench_game gobbledorf >/dev/null
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
game=build/release/bench/game/bench_game
cut -d' ' -f1-3 /proc/loadavg >"$tmp/load"
echo "bench.sh: our benchmark (the peer scene in our engine and in bare Bullet, the game) ..." >&2
"$game" --runs "$RUNS" >"$tmp/ours.json"
echo "bench.sh: the peer (Godot 3) ..." >&2
mapfile -t plan < <("$game" --plan)
python3 bench/peer/run.py --runs "$RUNS" --plan "${plan[@]}" >"$tmp/peer.jsonl"
echo "bench.sh: the game in a window (llvmpipe, two threads, Xvfb) ..." >&2
python3 bench/window.py build/release/gobbledorf --runs "$RUNS" >"$tmp/window.json"
cut -d' ' -f1-3 /proc/loadavg >>"$tmp/load"
python3 - "$tmp" build/bench.json <<'PY'
import json, sys
tmp, out_path = sys.argv[1], sys.argv[2]
ours = json.load(open(f"{tmp}/ours.json"))
window = json.load(open(f"{tmp}/window.json"))
load = open(f"{tmp}/load").read().split("\n")
peer = {}
for line in open(f"{tmp}/peer.jsonl"):
    if line.strip().startswith("{"):
        row = json.loads(line)
        peer[row["case"]] = row
p = lambda case, key: peer.get(case, {}).get(key)
counts = sorted(int(k[len("birds"):-len("_cpu_per_frame_us")]) for k in ours
                if k.startswith("birds") and k.endswith("_cpu_per_frame_us") and "bare" not in k)
rows = []  # figure, ours, peer (None: no peer figure), target (text)
for n in counts:
    k = f"birds{n}"
    cpu, bare = ours[f"{k}_cpu_per_frame_us"], ours[f"{k}_bare_bullet_cpu_per_frame_us"]
    rows.append((f"peer scene, {n} birds: CPU per frame (us)", cpu, p(k, "cpu_per_frame_us"),
                 "<= 0.40" if n in (20, 1000) else ""))
    rows.append((f"peer scene, {n} birds: CPU per bird (us)", cpu / n,
                 p(k, "cpu_per_frame_us") / n if p(k, "cpu_per_frame_us") else None, ""))
    rows.append((f"bare Bullet, {n} birds: CPU per frame (us) vs the peer", bare, p(k, "cpu_per_frame_us"), ""))
    rows.append((f"peer scene, {n} birds: ours / bare Bullet", cpu / bare, None, "<= 1.10"))
    rows.append((f"peer scene, {n} birds: relaunches (ours, peer)", ours[f"{k}_relaunches"], p(k, "relaunches"), ""))
rows += [
    ("game mid-game, null: CPU per frame (us) vs peer 20 birds", ours["game_null_cpu_per_frame_us"],
     p("birds20", "cpu_per_frame_us"), "<= 0.30"),
    ("game mid-game, null: frames per second", ours["game_null_frames_per_second"], None, ""),
    ("game mid-game, GL offscreen 1280x720: ms per frame", ours["game_gl_ms_per_frame"], None, ""),
]
for size in ("1280x720", "2400x1080"):
    if f"play_{size}_fps" in window:
        rows += [
            (f"window {size}, llvmpipe 2 threads: frames per second in play", window[f"play_{size}_fps"], None, ">= 60"),
            (f"window {size}, llvmpipe 2 threads: unpaced frames per second", window[f"play_{size}_unpaced_fps"], None, ""),
            (f"window {size}, llvmpipe 2 threads: CPU per frame (ms)", window[f"play_{size}_cpu_ms"], None, ""),
        ]
rows += [
    ("window idle home screen: CPU (% of one core)", window["idle_home_cpu_percent"], None, "<= 5"),
    ("start-up to first frame, null (ms)", ours["startup_to_first_frame_ms"], p("birds20", "startup_to_first_frame_ms"), ""),
    ("first start of all (new preference store), null (ms)", ours["first_start_to_first_frame_ms"],
     p("birds20", "startup_to_first_frame_ms"), ""),
    ("peak RSS, null (MiB) vs peer 20 birds", ours["game_null_rss_mib"], p("birds20", "rss_mib"), ""),
    ("peak USS (private), null (MiB) vs peer 20 birds", ours["game_null_uss_mib"], p("birds20", "uss_mib"), ""),
    ("peak RSS, GL 1280x720 (MiB) vs peer 20 birds", ours["game_gl_rss_mib"], p("birds20", "rss_mib"), ""),
    ("peak USS (private), GL 1280x720 (MiB) vs peer 20 birds", ours["game_gl_uss_mib"], p("birds20", "uss_mib"), ""),
    ("peer's empty project: start-up (ms), RSS, USS (MiB)", None, None, ""),
]
fmt = lambda v, d=1: "-" if v is None else f"{v:.{d}f}"
w = max(len(r[0]) for r in rows)
print(f"load average (1, 5, 15 min) before: {load[0]}; after: {load[1]}; runs: {ours['runs']}")
print(f"{'figure':<{w}}  {'ours':>10}  {'peer':>10}  {'ratio':>7}  target")
table = []
for name, o, pe, target in rows:
    if o is None:  # the peer's own start-up and memory
        e = peer.get("empty", {})
        print(f"{name:<{w}}  {'':>10}  {fmt(e.get('startup_ms'))} / {fmt(e.get('rss_mib'))} / {fmt(e.get('uss_mib'))}")
        table.append({"figure": name, "peer": e})
        continue
    ratio = o / pe if pe else None
    table.append({"figure": name, "ours": o, "peer": pe, "ratio": ratio, "target": target})
    print(f"{name:<{w}}  {fmt(o, 2 if abs(o) < 10 else 1):>10}  {fmt(pe):>10}  {fmt(ratio, 2):>7}  {target}")
json.dump({"load": load[:2], "table": table, "ours": ours, "peer": peer, "window": window},
          open(out_path, "w"), indent=1)
print(f"written to {out_path}")
PY
