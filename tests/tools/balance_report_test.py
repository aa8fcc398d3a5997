#!/usr/bin/env python3
"""Runs scripts/balance_report.py on a small hand-made set of per-game figures: the CSV writes
`ended` as true/false, the report shows the shipped level table beside the alternative's with
each table's own row names, says what "super flick earned" counts, marks a settings file whose
every game failed as not compared, and prints no absolute path."""

import csv
import json
import shutil
import subprocess
import tempfile
import unittest
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
REPORT = ROOT / "scripts" / "balance_report.py"
ALTERNATIVE = "docs/balancing/longer-warm-up.json"


def game(names, ended, score):
    levels = [{"row": i, "name": n, "seconds": 40.0, "thrown": 10, "lost": 1} for i, n in enumerate(names)]
    return {"game": 1, "ended": ended, "seconds": 40.0 * len(names), "score": score, "flicks": 12, "birdsThrown": 30,
            "eggsLost": len(names), "levels": levels, "multiplier2": 20.5, "multiplier3": None, "multiplier4": None,
            "superFlickEarned": 31.0, "powerUpIcon": 30.0, "superFlick": None, "slowMotion": None}


class BalanceReportTest(unittest.TestCase):
    def test_report_and_tables(self):
        python = shutil.which("python3", path="/usr/bin") or "python3"
        shipped_names = ["Gentle", "Warm-up", "Steady"]
        alternative_names = [r["_name"] for r in json.loads((ROOT / ALTERNATIVE).read_text())["levelTable"]][:3]
        with tempfile.TemporaryDirectory() as folder:
            out = Path(folder)
            jobs = []
            for variant, names in (("shipped", shipped_names), ("longer-warm-up", alternative_names),
                                   ("broken", None)):
                for skill in ("novice", "casual", "expert"):
                    for seed in (1, 2):
                        jobs.append(f"{variant} - {skill} {seed}")
                        if names is None:
                            continue  # every game of this one failed
                        run = out / "runs" / variant / skill
                        run.mkdir(parents=True, exist_ok=True)
                        (run / f"{seed}.jsonl").write_text(json.dumps(game(names, seed == 1, 1000 * seed)) + "\n")
            (out / "runs" / "jobs.txt").write_text("\n".join(jobs) + "\n")
            done = subprocess.run([python, str(REPORT), str(out), "1200", "shipped=-", f"longer-warm-up={ALTERNATIVE}",
                                   "broken=docs/balancing/longer-warm-up.json"], capture_output=True, text=True,
                                  cwd=ROOT)
            self.assertEqual(done.returncode, 0, done.stderr)

            with open(out / "games.csv") as f:
                ended = {row["ended"] for row in csv.DictReader(f)}
            self.assertEqual(ended, {"true", "false"})

            page = (out / "report.html").read_text()
            self.assertNotIn(str(ROOT), page)
            self.assertNotIn(folder, page)
            settings = page[page.index("<h2>Settings compared"):]
            pair = settings[settings.index("<h3>longer-warm-up"):]
            for name in ("Gentle", "Frenzy", "Easy"):  # the shipped table and the alternative, side by side
                self.assertIn(f"<td>{name}</td>", pair)
            self.assertIn("Every game failed: not compared.", settings[settings.index("<h3>broken"):])
            self.assertIn("every rise counts", page)


if __name__ == "__main__":
    unittest.main()
