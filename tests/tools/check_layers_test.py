#!/usr/bin/env python3
"""Runs scripts/check_layers.py on small scratch trees: it must pass a tree that follows its
table and name, one line each, a broken include, a stale exception and an unreadable line."""

import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

CHECKER = Path(__file__).resolve().parents[2] / "scripts" / "check_layers.py"

TABLE = """\
module engine/core ->
module framework/gui -> engine/core
module game/session -> framework/* engine/core
"""


def make_tree(root, table, files):
    (root / "docs").mkdir()
    (root / "docs" / "layers.txt").write_text(table)
    for path, text in files.items():
        (root / path).parent.mkdir(parents=True, exist_ok=True)
        (root / path).write_text(text)


def run(table, files):
    with tempfile.TemporaryDirectory() as folder:
        make_tree(Path(folder), table, files)
        done = subprocess.run([sys.executable, str(CHECKER), folder], capture_output=True, text=True)
        return done.returncode, done.stdout.splitlines()


CLEAN = {
    "engine/core/Log.h": "#pragma once\n",
    "framework/gui/Item.h": '#pragma once\n#include "engine/core/Log.h"\n',
    "game/session/Score.h": '#pragma once\n#include "framework/gui/Item.h"\n#include <vector>\n',
}


class CheckLayersTest(unittest.TestCase):
    def test_a_tree_that_follows_the_table_passes(self):
        code, lines = run(TABLE, CLEAN)
        self.assertEqual(code, 0, lines)

    def test_a_framework_file_including_the_game_fails_with_one_line(self):
        files = dict(CLEAN)
        files["framework/gui/Item.cpp"] = '#include "framework/gui/Item.h"\n#include "game/session/Score.h"\n'
        code, lines = run(TABLE, files)
        self.assertEqual(code, 1)
        self.assertEqual(lines[:-1], ["framework/gui/Item.cpp:2: framework/gui may not include "
                                      "game/session/Score.h (module game/session; see docs/layers.txt)"])

    def test_an_include_relative_to_the_file_is_checked_too(self):
        files = dict(CLEAN)
        files["engine/core/Log.cpp"] = '#include "../../framework/gui/Item.h"\n'
        code, lines = run(TABLE, files)
        self.assertEqual(code, 1)
        self.assertIn("engine/core may not include framework/gui/Item.h", lines[0])

    def test_an_exception_lets_its_include_pass_and_is_reported_once_it_goes(self):
        files = dict(CLEAN)
        files["framework/gui/Item.cpp"] = '#include "game/session/Score.h"\n'
        table = TABLE + "exception framework/gui/Item.cpp -> game/session/Score.h\n"
        self.assertEqual(run(table, files)[0], 0)
        code, lines = run(table, CLEAN)
        self.assertEqual(code, 1)
        self.assertIn("docs/layers.txt:4: the exception framework/gui/Item.cpp -> "
                      "game/session/Score.h is no longer needed", lines[0])

    def test_a_module_without_a_line_and_an_unreadable_line_are_reported(self):
        files = dict(CLEAN)
        files["engine/audio/Mixer.h"] = "#pragma once\n"
        code, lines = run(TABLE + "engine/audio: engine/core\n", files)
        self.assertEqual(code, 1)
        self.assertTrue(any(line.startswith("docs/layers.txt:4: cannot read") for line in lines), lines)
        self.assertIn("engine/audio/Mixer.h: module engine/audio has no line in docs/layers.txt", lines)


if __name__ == "__main__":
    unittest.main()
