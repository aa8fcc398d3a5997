#!/usr/bin/env python3
"""Runs scripts/check_links.py on a scratch table and link file: it must pass links that cover
the table, and name, one line each, an arrow no link covers, a link the table does not allow,
and a PRIVATE link that hides an arrow from what links it."""

import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

CHECKER = Path(__file__).resolve().parents[2] / "scripts" / "check_links.py"

TABLE = """\
module engine/core ->
module engine/render -> engine/core
module framework/gui -> engine/core engine/render
exception framework/gui/Item.cpp -> game/session/Score.h
module game/session -> framework/* engine/core engine/render
"""

CORE = ["gd_core\tsources\tengine/core/Log.cpp", "gd_core\tlinks\t", "gd_core\tinterface\t"]
RENDER = ["gd_render\tsources\tengine/render/Mesh.cpp", "gd_render\tlinks\tgd_core;SDL2::SDL2",
          "gd_render\tinterface\tgd_core;SDL2::SDL2"]
GUI = ["gd_gui\tsources\tframework/gui/Item.cpp", "gd_gui\tlinks\tgd_render",
       "gd_gui\tinterface\tgd_render"]
GAME = ["gd_game\tsources\tgame/session/Score.cpp", "gd_game\tlinks\tgd_gui", "gd_game\tinterface\tgd_gui"]


def run(table, lines):
    with tempfile.TemporaryDirectory() as folder:
        root = Path(folder)
        (root / "docs").mkdir()
        (root / "docs" / "layers.txt").write_text(table)
        (root / "gd_links.txt").write_text("\n".join(lines) + "\n")
        done = subprocess.run([sys.executable, str(CHECKER), folder, folder], capture_output=True, text=True)
        return done.returncode, done.stdout.splitlines()


class CheckLinksTest(unittest.TestCase):
    def test_links_that_cover_the_table_pass(self):
        code, lines = run(TABLE, CORE + RENDER + GUI + GAME)
        self.assertEqual(code, 0, lines)

    def test_an_arrow_without_a_link_fails_with_one_line(self):
        gui = ["gd_gui\tsources\tframework/gui/Item.cpp", "gd_gui\tlinks\tgd_core", "gd_gui\tinterface\tgd_core"]
        code, lines = run(TABLE, CORE + RENDER + gui)
        self.assertEqual(code, 1)
        self.assertEqual(lines[:-1], ["gd_gui: module framework/gui may include engine/render (docs/layers.txt), "
                                      "but gd_gui links no target of it"])

    def test_a_private_link_does_not_reach_what_links_the_target(self):
        gui = ["gd_gui\tsources\tframework/gui/Item.cpp", "gd_gui\tlinks\tgd_render",
               "gd_gui\tinterface\t$<LINK_ONLY:gd_render>"]
        code, lines = run(TABLE, CORE + RENDER + gui + GAME)
        self.assertEqual(code, 1)
        self.assertEqual([line.split(" (")[0] for line in lines[:-1]],
                         ["gd_game: module game/session may include engine/core",
                          "gd_game: module game/session may include engine/render"])

    def test_a_link_against_the_arrows_fails_unless_an_exception_includes_it(self):
        gui = ["gd_gui\tsources\tframework/gui/Item.cpp", "gd_gui\tlinks\tgd_render;gd_game",
               "gd_gui\tinterface\tgd_render;$<LINK_ONLY:gd_game>"]
        self.assertEqual(run(TABLE, CORE + RENDER + gui + GAME)[0], 0)
        code, lines = run(TABLE.replace("exception", "# exception"), CORE + RENDER + gui + GAME)
        self.assertEqual(code, 1)
        self.assertEqual(lines[:-1], ["gd_gui: links gd_game (module game/session), which docs/layers.txt "
                                      "does not let framework/gui include"])


if __name__ == "__main__":
    unittest.main()
