#!/usr/bin/python3
# Turns the per-game figures of scripts/balance.sh into games.csv, levels.csv and a
# self-contained report.html with matplotlib plots (PNG, embedded).
#
#   balance_report.py OUT_DIR MAX_SECONDS LABEL=SETTINGS_FILE...
import base64
import csv
import html
import io
import json
import statistics
import sys
from pathlib import Path

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

SKILLS = ["novice", "casual", "expert"]
SKILL_COLOURS = {"novice": "#d62728", "casual": "#1f77b4", "expert": "#2ca02c"}
VARIANT_STYLES = ["-", "--", ":", "-."]
MILESTONES = [
    ("multiplier2", "multiplier\nx2"),
    ("multiplier3", "multiplier\nx3"),
    ("multiplier4", "multiplier\nx4"),
    ("superFlickEarned", "super flick\nearned"),
    ("powerUpIcon", "power-up\nicon shown"),
    ("superFlick", "super flick\nused"),
    ("slowMotion", "slow motion\ncollected"),
]


def load(out, variants):
    games = []
    for variant in variants:
        for skill in SKILLS:
            folder = out / "runs" / variant / skill
            if not folder.is_dir():
                continue
            for path in sorted(folder.glob("*.jsonl"), key=lambda p: int(p.stem)):
                lines = [l for l in path.read_text().splitlines() if l.strip()]
                if not lines:
                    continue
                g = json.loads(lines[0])
                g["variant"], g["skill"], g["seed"] = variant, skill, int(path.stem)
                games.append(g)
    return games


def write_csvs(out, games):
    game_keys = ["variant", "skill", "seed", "ended", "seconds", "score", "flicks", "birdsThrown", "eggsLost"]
    game_keys += [k for k, _ in MILESTONES]
    with open(out / "games.csv", "w", newline="") as f:
        w = csv.writer(f)
        w.writerow(game_keys)
        for g in games:
            w.writerow(["" if g.get(k) is None else g.get(k) for k in game_keys])
    with open(out / "levels.csv", "w", newline="") as f:
        w = csv.writer(f)
        w.writerow(["variant", "skill", "seed", "row", "name", "seconds", "thrown", "lost"])
        for g in games:
            for lv in g["levels"]:
                w.writerow([g["variant"], g["skill"], g["seed"], lv["row"], lv["name"], lv["seconds"], lv["thrown"], lv["lost"]])


def embed(fig):
    buf = io.BytesIO()
    fig.savefig(buf, format="png", dpi=110, bbox_inches="tight")
    plt.close(fig)
    return '<img alt="plot" src="data:image/png;base64,' + base64.b64encode(buf.getvalue()).decode() + '">'


def select(games, variant, skill):
    return [g for g in games if g["variant"] == variant and g["skill"] == skill]


def distribution_plot(games, variants, key, title, unit):
    fig, axes = plt.subplots(1, len(SKILLS), figsize=(13, 3.6), sharey=True)
    for ax, skill in zip(axes, SKILLS):
        values = [[g[key] for g in select(games, v, skill)] for v in variants]
        top = max([max(v) for v in values if v] or [1])
        bins = [top * i / 24 for i in range(25)]
        for i, (variant, vals) in enumerate(zip(variants, values)):
            if vals:
                ax.hist(vals, bins=bins, histtype="step", linewidth=2, linestyle=VARIANT_STYLES[i % 4],
                        color=SKILL_COLOURS[skill], label=f"{variant} (median {statistics.median(vals):.0f})")
        ax.set_title(skill)
        ax.set_xlabel(unit)
        ax.legend(fontsize=8)
    axes[0].set_ylabel("games")
    fig.suptitle(title, y=1.03)
    return embed(fig)


def rates_plot(games, variants):
    fig, axes = plt.subplots(1, 2, figsize=(13, 4.2))
    names = {}
    for i, variant in enumerate(variants):
        for skill in SKILLS:
            sel = select(games, variant, skill)
            if not sel:
                continue
            rows = max(len(g["levels"]) for g in sel)
            xs, thrown, lost = [], [], []
            for r in range(rows):
                seconds = sum(g["levels"][r]["seconds"] for g in sel if r < len(g["levels"]))
                if seconds < 30:  # too little play in this row to say anything
                    continue
                names.setdefault(r, sel[0]["levels"][r]["name"] if r < len(sel[0]["levels"]) else str(r))
                xs.append(r)
                thrown.append(60 * sum(g["levels"][r]["thrown"] for g in sel if r < len(g["levels"])) / seconds)
                lost.append(60 * sum(g["levels"][r]["lost"] for g in sel if r < len(g["levels"])) / seconds)
            style = dict(color=SKILL_COLOURS[skill], linestyle=VARIANT_STYLES[i % 4], marker="o", label=f"{variant}, {skill}")
            axes[0].plot(xs, thrown, **style)
            axes[1].plot(xs, lost, **style)
    for ax, title in zip(axes, ["birds thrown per minute of play", "eggs lost per minute of play"]):
        ax.set_title(title)
        ax.set_xlabel("level row")
        ax.set_xticks(sorted(names), [f"{r}\n{names[r]}" for r in sorted(names)], fontsize=8)
        ax.grid(alpha=0.3)
    axes[1].legend(fontsize=8)
    return embed(fig)


def milestones_plot(games, variants):
    fig, ax = plt.subplots(figsize=(13, 4.6))
    groups = [(v, s) for v in variants for s in SKILLS if select(games, v, s)]
    width = 0.8 / max(1, len(groups))
    for gi, (variant, skill) in enumerate(groups):
        sel = select(games, variant, skill)
        medians, shares = [], []
        for key, _ in MILESTONES:
            reached = [g[key] for g in sel if g.get(key) is not None]
            medians.append(statistics.median(reached) if reached else 0)
            shares.append(100 * len(reached) / len(sel))
        xs = [m + (gi - (len(groups) - 1) / 2) * width for m in range(len(MILESTONES))]
        i = variants.index(variant)
        bars = ax.bar(xs, medians, width, color=SKILL_COLOURS[skill], alpha=1.0 if i == 0 else 0.45,
                      hatch=None if i == 0 else "//", edgecolor="black", linewidth=0.4, label=f"{variant}, {skill}")
        for b, share in zip(bars, shares):
            ax.annotate(f"{share:.0f}%", (b.get_x() + b.get_width() / 2, b.get_height()), ha="center", va="bottom", fontsize=6)
    ax.set_xticks(range(len(MILESTONES)), [label for _, label in MILESTONES])
    ax.set_ylabel("seconds of play (median, of games that got there)")
    ax.set_title("when the multiplier and the power-ups are reached (label: share of games that got there)")
    ax.legend(fontsize=8, ncol=2)
    ax.grid(axis="y", alpha=0.3)
    return embed(fig)


def summary_table(games, variants, counts):
    rows = []
    for variant in variants:
        for skill in SKILLS:
            sel = select(games, variant, skill)
            if not sel:
                continue
            lengths = sorted(g["seconds"] for g in sel)
            scores = [g["score"] for g in sel]
            cut = sum(1 for g in sel if not g["ended"])
            dec = statistics.quantiles(lengths, n=10) if len(lengths) > 1 else [lengths[0]] * 9
            rows.append(
                f"<tr><td>{html.escape(variant)}</td><td>{skill}</td><td>{len(sel)}</td><td>{cut}</td>"
                f"<td>{counts.get((variant, skill), 0) - len(sel)}</td>"
                f"<td>{dec[0]:.0f}</td><td>{statistics.median(lengths):.0f}</td><td>{dec[-1]:.0f}</td>"
                f"<td>{statistics.median(scores):.0f}</td><td>{statistics.mean(g['birdsThrown'] for g in sel):.1f}</td>"
                f"<td>{statistics.mean(g['flicks'] for g in sel):.1f}</td></tr>")
    head = ("<tr><th>settings</th><th>skill</th><th>games</th><th>cut off</th><th>failed</th><th>length p10 (s)</th>"
            "<th>median</th><th>p90</th><th>median score</th><th>birds thrown</th><th>flicks</th></tr>")
    return "<table>" + head + "".join(rows) + "</table>"


def level_table(settings_file):
    """The level rows a settings file sets, as HTML, or a note that the scene's table is used."""
    if settings_file == "-":
        return "the level table of the game scene"
    rows = json.loads(Path(settings_file).read_text()).get("levelTable") or []
    if not rows:
        return html.escape(settings_file) + " (no levelTable: the game scene's)"
    cells = "".join(
        f"<tr><td>{i}</td><td>{html.escape(str(r.get('_name', '')))}</td><td>{r.get('_minimumDelay')}</td>"
        f"<td>{r.get('_maximumDelay')}</td><td>{r.get('_duration')}</td></tr>" for i, r in enumerate(rows))
    return (html.escape(settings_file) + "<table><tr><th>row</th><th>name</th><th>min pause</th><th>max pause</th>"
            "<th>duration</th></tr>" + cells + "</table>")


def main():
    out, max_seconds = Path(sys.argv[1]), float(sys.argv[2])
    labelled = [a.split("=", 1) for a in sys.argv[3:]]
    variants = [v for v, _ in labelled]
    games = load(out, variants)
    counts = {}
    for line in (out / "runs" / "jobs.txt").read_text().splitlines():
        v, _, skill, _ = line.split(" ")
        counts[(v, skill)] = counts.get((v, skill), 0) + 1
    write_csvs(out, games)
    if not games:
        sys.exit("balance: no game produced any figures (see build/balance/runs/*/*/*.err)")

    sections = [
        "<h2>Summary</h2>" + summary_table(games, variants, counts),
        "<h2>Game length</h2>" + distribution_plot(games, variants, "seconds", "game length per skill", "seconds of play"),
        "<h2>Score</h2>" + distribution_plot(games, variants, "score", "final score per skill", "points"),
        "<h2>Birds and eggs per level row</h2>" + rates_plot(games, variants),
        "<h2>Multiplier and power-ups</h2>" + milestones_plot(games, variants),
        "<h2>Settings compared</h2><ul>" + "".join(
            f"<li><b>{html.escape(v)}</b>: {level_table(f)}</li>" for v, f in labelled) + "</ul>",
    ]
    page = f"""<!doctype html>
<html><head><meta charset="utf-8"><title>Gobbledorf balancing report</title>
<style>body{{font-family:sans-serif;margin:2em;max-width:1400px}} table{{border-collapse:collapse;margin:1em 0}}
td,th{{border:1px solid #ccc;padding:3px 8px;text-align:right}} img{{max-width:100%}}</style></head>
<body><h1>Gobbledorf balancing report</h1>
<p>Seeded games of the built-in player, one game per process, headless at a fixed step of 1/60 s,
each from fresh preferences. Games still running after {max_seconds:.0f} s of play are cut off and
counted at that length. Raw figures: <code>games.csv</code> (one row per game) and
<code>levels.csv</code> (one row per game and level row).</p>
{"".join(sections)}
</body></html>
"""
    (out / "report.html").write_text(page)


if __name__ == "__main__":
    main()
