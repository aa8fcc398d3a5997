#!/usr/bin/env python3
"""Runs scripts/kill-test.sh against a stand-in for the game that is killed before its first
write: every preference file it leaves is empty, as an early SIGKILL can leave it. The game
opens such a file as a fresh store, so the script must count no problem and exit 0."""

import os
import stat
import subprocess
import tempfile
import unittest
from pathlib import Path

SCRIPT = Path(__file__).resolve().parents[2] / "scripts" / "kill-test.sh"

STAND_IN = """#!/usr/bin/env bash
while [ $# -gt 0 ]; do
    case "$1" in
    --prefs) : >"$2" ;;
    --stats) echo '{"game":1,"ended":true,"score":0}' >"$2" ;;
    esac
    shift
done
exec sleep 30
"""


class KillTestTest(unittest.TestCase):
    def test_an_empty_preference_file_is_no_problem(self):
        with tempfile.TemporaryDirectory() as folder:
            game = Path(folder) / "game"
            game.write_text(STAND_IN)
            game.chmod(game.stat().st_mode | stat.S_IXUSR)
            work = Path(folder) / "work"
            work.mkdir()
            env = dict(os.environ, GAME=str(game), WORK=str(work))
            done = subprocess.run(["bash", str(SCRIPT), "4", "2"], env=env, capture_output=True, text=True,
                                  timeout=120)
            self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
            self.assertIn("4 kills", done.stdout)
            self.assertIn(", 0 problems,", done.stdout)


if __name__ == "__main__":
    unittest.main()
