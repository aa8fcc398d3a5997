#!/usr/bin/python3
# Turns the per-game figures of scripts/balance.sh into games.csv, levels.csv and a
# self-contained report.html with matplotlib plots (PNG, embedded).
#
#   balance_report.py OUT_DIR MAX_SECONDS LABEL=SETTINGS_FILE...
#
# SETTINGS_FILE is "-" for the shipped settings, otherwise a path as the report should show it
# (balance.sh gives it relative to the source tree).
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
from matplotlib.ticker import FuncFormatter, MaxNLocator  # noqa: E402

ROOT = Path(__file__).resolve().parents[1]

SKILLS = ["novice", "casual", "expert"]
SKILL_COLOURS = {"novice": "#d62728", "casual": "#1f77b4", "expert": "#2ca02c"}
VARIANT_STYLES = ["-", "--", ":", "-."]
MILESTONES = [
    ("multiplier2", "multiplier\nx2"),
    ("multiplier3", "multiplier\nx3"),
    ("multiplier4", "multiplier\nx4"),
    ("superFlickEarned", "super flick\nearned*"),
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


def cell(value):
    """A CSV cell: empty for a milestone never reached, true/false as in the JSON figures."""
    if value is None:
        return ""
    if isinstance(value, bool):
        return "true" if value else "false"
    return value


def write_csvs(out, games):
    game_keys = ["variant", "skill", "seed", "ended", "seconds", "score", "flicks", "birdsThrown", "eggsLost"]
    game_keys += [k for k, _ in MILESTONES]
    with open(out / "games.csv", "w", newline="") as f:
        w = csv.writer(f)
        w.writerow(game_keys)
        for g in games:
            w.writerow([cell(g.get(k)) for k in game_keys])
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
        # Few ticks, thousands as "k": wide numbers such as 125000 would run into each other.
        ax.xaxis.set_major_locator(MaxNLocator(nbins=5))
        ax.xaxis.set_major_formatter(FuncFormatter(lambda x, _: f"{x / 1000:g}k" if abs(x) >= 1000 else f"{x:g}"))
        ax.legend(fontsize=8)
    axes[0].set_ylabel("games")
    axes[0].yaxis.set_major_locator(MaxNLocator(integer=True))
    fig.suptitle(title, y=1.03)
    return embed(fig)


def rates_plot(games, variants):
    """One row of plots per settings, its level rows labelled with its own table's names; each
    point is marked with the number of games that played in that row."""
    shown = [v for v in variants if any(g["variant"] == v for g in games)]
    fig, axes = plt.subplots(len(shown), 2, figsize=(13, 4.2 * len(shown)), sharey="col", squeeze=False)
    for (ax_thrown, ax_lost), (i, variant) in zip(axes, [(variants.index(v), v) for v in shown]):
        names = {}
        for skill in SKILLS:
            sel = select(games, variant, skill)
            if not sel:
                continue
            xs, thrown, lost, played = [], [], [], []
            for r in range(max(len(g["levels"]) for g in sel)):
                in_row = [g for g in sel if r < len(g["levels"])]
                seconds = sum(g["levels"][r]["seconds"] for g in in_row)
                if seconds < 30:  # too little play in this row to say anything
                    continue
                names.setdefault(r, in_row[0]["levels"][r]["name"])
                xs.append(r)
                thrown.append(60 * sum(g["levels"][r]["thrown"] for g in in_row) / seconds)
                lost.append(60 * sum(g["levels"][r]["lost"] for g in in_row) / seconds)
                played.append(sum(1 for g in in_row if g["levels"][r]["seconds"] > 0))
            style = dict(color=SKILL_COLOURS[skill], linestyle=VARIANT_STYLES[i % 4], marker="o", label=skill)
            for ax, ys in ((ax_thrown, thrown), (ax_lost, lost)):
                ax.plot(xs, ys, **style)
                for x, y, n in zip(xs, ys, played):
                    ax.annotate(str(n), (x, y), textcoords="offset points", xytext=(0, 5), ha="center", fontsize=6,
                                color=SKILL_COLOURS[skill])
        for ax, title in ((ax_thrown, "birds thrown per minute of play"), (ax_lost, "eggs lost per minute of play")):
            ax.set_title(f"{variant}: {title}")
            ax.set_xlabel("level row (number by a point: games that played in that row)")
            ax.set_xticks(sorted(names), [f"{r}\n{names[r]}" for r in sorted(names)], fontsize=8)
            ax.grid(alpha=0.3)
        ax_lost.legend(fontsize=8)
    fig.tight_layout()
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


def shipped_levels():
    """The shipped level rows: the setting levelTable when content/settings.json sets one, else
    the table of the game scene (build index 1)."""
    settings = json.loads((ROOT / "content" / "settings.json").read_text())
    if settings.get("levelTable"):
        return settings["levelTable"]
    scene = json.loads((ROOT / "content" / "scenes" / (settings["buildScenes"][1] + ".json")).read_text())

    def find(node):
        if isinstance(node, dict):
            if node.get("type") == "AIGenerationFrequency" and "_aiGenerationLevels" in node:
                return node["_aiGenerationLevels"]
            node = list(node.values())
        if isinstance(node, list):
            for child in node:
                rows = find(child)
                if rows is not None:
                    return rows
        return None

    return find(scene) or []


def levels_html(rows):
    cells = "".join(
        f"<tr><td>{i}</td><td>{html.escape(str(r.get('_name', '')))}</td><td>{r.get('_minimumDelay')}</td>"
        f"<td>{r.get('_maximumDelay')}</td><td>{r.get('_duration')}</td></tr>" for i, r in enumerate(rows))
    return ("<table><tr><th>row</th><th>name</th><th>min pause</th><th>max pause</th><th>duration</th></tr>" + cells +
            "</table>")


def settings_section(labelled, games):
    """Each settings file's level table beside the shipped one (alone when there is no other)."""
    shipped = shipped_levels()
    if all(f == "-" for _, f in labelled):
        return f"<p>shipped: the game scene's level table</p>{levels_html(shipped)}"
    parts = []
    for variant, settings_file in labelled:
        if settings_file == "-":
            continue
        rows = json.loads((ROOT / settings_file).read_text()).get("levelTable") or []  # relative or absolute
        played = "" if any(g["variant"] == variant for g in games) else " <b>Every game failed: not compared.</b>"
        own = levels_html(rows) if rows else "<p>no levelTable: the game scene's</p>"
        parts.append(
            f"<h3>{html.escape(variant)}</h3><p>{html.escape(settings_file)}{played}</p>"
            f'<div class="side"><div><p>shipped</p>{levels_html(shipped)}</div>'
            f"<div><p>{html.escape(variant)}</p>{own}</div></div>")
    return "".join(parts)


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
        "<h2>Multiplier and power-ups</h2>" + milestones_plot(games, variants) +
        "<p>* “super flick earned” is the first rise of the super-flick stock in a game: every rise counts, "
        "the 10 000 points and the revive screen's video alike.</p>",
        "<h2>Settings compared</h2>" + settings_section(labelled, games),
    ]
    page = f"""<!doctype html>
<html><head><meta charset="utf-8"><title>Gobbledorf balancing report</title>
<style>body{{font-family:sans-serif;margin:2em;max-width:1400px}} table{{border-collapse:collapse;margin:1em 0}}
td,th{{border:1px solid #ccc;padding:3px 8px;text-align:right}} img{{max-width:100%}}
.side{{display:flex;gap:2em}}</style></head>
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
