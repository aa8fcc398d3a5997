#!/usr/bin/env bash
# Our game benchmark and the peer engine's (Godot 3, ../shared/peers/godot3 from the repository
# root) in one run, so both see the same machine. Prints one table (figure, ours, peer, ratio)
# and writes the same as JSON to build/bench.json.
#   ./scripts/bench.sh                 RUNS=5 ./scripts/bench.sh      (peer runs; default 3)
# Builds the release preset first. The peer's run.sh installs godot3-server when it is missing.
set -euo pipefail
cd "$(dirname "$0")/.."
RUNS=${RUNS:-3}
PEER=${PEER:-../shared/peers/godot3}
[ -x "$PEER/run.sh" ] || { echo "bench.sh: no peer at $PEER (set PEER to its folder)" >&2; exit 2; }
cmake --preset release >/dev/null
cmake --build --preset release -j "${JOBS:-6}" --target bench_game gobbledorf >/dev/null
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
echo "bench.sh: our benchmark ..." >&2
build/release/bench/game/bench_game --runs "$RUNS" >"$tmp/ours.json"
echo "bench.sh: the peer (Godot 3) ..." >&2
RUNS=$RUNS "$PEER/run.sh" >"$tmp/peer.jsonl"
python3 - "$tmp/ours.json" "$tmp/peer.jsonl" build/bench.json <<'PY'
import json, sys
ours = json.load(open(sys.argv[1]))
peer = {}
for line in open(sys.argv[2]):
    line = line.strip()
    if line.startswith("{"):
        row = json.loads(line)
        peer[row["case"]] = row
def p(case, key):
    return peer.get(case, {}).get(key)
rows = [
    # figure, ours, peer (None: no peer figure; the ratio is then against the named figure of ours)
    ("peer scene, 20 birds: CPU per frame (us)", ours["birds20_cpu_per_frame_us"], p("birds20", "cpu_per_frame_us")),
    ("peer scene, 1000 birds: CPU per frame (us)", ours["birds1000_cpu_per_frame_us"], p("birds1000", "cpu_per_frame_us")),
    ("peer scene, 20 birds: ours / bare Bullet", ours["birds20_cpu_per_frame_us"] / ours["birds20_bare_bullet_cpu_per_frame_us"], None),
    ("peer scene, 1000 birds: ours / bare Bullet", ours["birds1000_cpu_per_frame_us"] / ours["birds1000_bare_bullet_cpu_per_frame_us"], None),
    ("bare Bullet, 20 birds: CPU per frame (us)", ours["birds20_bare_bullet_cpu_per_frame_us"], None),
    ("bare Bullet, 1000 birds: CPU per frame (us)", ours["birds1000_bare_bullet_cpu_per_frame_us"], None),
    ("game mid-game, null: CPU per frame (us) vs peer 20 birds", ours["game_null_cpu_per_frame_us"], p("birds20", "cpu_per_frame_us")),
    ("game mid-game, null: frames per second", ours["game_null_frames_per_second"], None),
    ("game mid-game, GL 1280x720: ms per frame", ours["game_gl_ms_per_frame"], None),
    ("start-up to first frame, null (ms)", ours["startup_to_first_frame_ms"], p("birds20", "startup_to_first_frame_ms")),
    ("peak memory, null (MiB) vs peer 20 birds", ours["game_null_rss_mib"], p("birds20", "rss_mib")),
    ("peak memory, GL 1280x720 (MiB) vs peer 20 birds", ours["game_gl_rss_mib"], p("birds20", "rss_mib")),
]
table = []
w = max(len(r[0]) for r in rows)
print(f"{'figure':<{w}}  {'ours':>10}  {'peer':>10}  {'ratio':>7}")
for name, o, pe in rows:
    ratio = o / pe if pe else None
    table.append({"figure": name, "ours": o, "peer": pe, "ratio": ratio})
    fmt = lambda v, d=1: f"{v:.{d}f}" if v is not None else "-"
    print(f"{name:<{w}}  {fmt(o, 2 if o < 10 else 1):>10}  {fmt(pe):>10}  {fmt(ratio, 2):>7}")
json.dump({"table": table, "ours": ours, "peer": peer}, open(sys.argv[3], "w"), indent=1)
print(f"written to {sys.argv[3]}")
PY
