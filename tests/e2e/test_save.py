"""Saving edits with real X input: the demo's idol dragged with the right button puts a `*` after
the name in the title and Escape asks before it quits; left Ctrl + S writes demo_edited.tr4 beside
the level, and --dump of that file shows the idol where it was dropped and every other item as it
was. Left Ctrl + Z puts the idol back:
saved again, the next free name holds the original bytes. --save copies a level byte for byte."""
import filecmp
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import vxe2e  # noqa: E402
import test_edit  # noqa: E402
from test_edit import BAR, VIEW_H, VIEW_W  # noqa: E402

IDOL = 1  # the demo's item 1: the idol on its ledge


def dump_items(path):
    result = vxe2e.run(["--dump", path])
    if result.returncode != 0:
        raise AssertionError("--dump %s failed: %s" % (path, result.stderr))
    return json.loads(result.stdout)["items"]


class SaveTest(unittest.TestCase):
    # Finding the idol on the screen and dragging it, as the edit-mode test does.
    gold, settled, right_drag = test_edit.EditTest.gold, test_edit.EditTest.settled, test_edit.EditTest.right_drag

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="vx-e2e-save-demo-")
        subprocess.run([os.path.join(vxe2e.BUILD_DIR, "levelgen"), "demo", cls.folder], check=True,
                       capture_output=True, timeout=120)

    def test_a_dragged_idol_is_saved_and_undone(self):
        folder = tempfile.mkdtemp(prefix="vx-e2e-save-")
        level = os.path.join(folder, "demo.tr4")
        shutil.copy(os.path.join(self.folder, "demo.tr4"), level)
        app = vxe2e.App([level], cwd=tempfile.mkdtemp(prefix="vx-e2e-save-run-"))
        self.addCleanup(app.close)
        app.wait_for_window()
        self.x, self.y, _, _ = app.geometry()
        time.sleep(2)
        app.key("Tab")  # the free camera
        time.sleep(3)
        cx, cy = self.x + VIEW_W // 2, self.y + BAR + VIEW_H // 2
        app.drag(cx, cy, cx - 330, cy)  # the idol on its ledge comes into view
        vxe2e.xdotool("mousemove", "--sync", str(self.x + 20), str(self.y + BAR + VIEW_H - 20))
        n, idol = self.gold(self.settled())
        self.assertGreater(n, 20, "the idol is in view")

        self.right_drag(idol, (idol[0] + 250, idol[1] + 230))
        vxe2e.xdotool("mousemove", "--sync", str(self.x + 20), str(self.y + BAR + VIEW_H - 20))
        self.settled()
        title = lambda: vxe2e.xdotool("getwindowname", app.window).strip()  # noqa: E731
        self.assertTrue(vxe2e.wait_until(lambda: title().endswith("demo.tr4 *")), "unsaved: %r" % title())
        app.key("Escape")  # drops the selection
        app.key("Escape")
        self.assertIsNone(app.wait_exit(1.5), "with unsaved edits Escape asks first")
        app.key("Control_L+s")
        saved = os.path.join(folder, "demo_edited.tr4")
        self.assertTrue(vxe2e.wait_until(lambda: os.path.exists(saved)), "Ctrl + S wrote %s" % saved)
        self.assertEqual(sorted(os.listdir(folder)), ["demo.tr4", "demo_edited.tr4"], "no temporary file left")
        self.assertTrue(vxe2e.wait_until(lambda: title().endswith("demo.tr4")), "saved: %r" % title())

        before, after = dump_items(level), dump_items(saved)
        self.assertEqual(len(after), len(before))
        moved = after[IDOL]
        self.assertNotEqual((moved["x"], moved["z"]), (before[IDOL]["x"], before[IDOL]["z"]),
                            "the idol stands where it was dropped")
        self.assertGreater(moved["y"], before[IDOL]["y"], "down from its ledge onto the floor")
        for i, (a, b) in enumerate(zip(before, after)):
            if i != IDOL:
                self.assertEqual(a, b, "item %d is as it was" % i)

        # Undone, the idol is back on its ledge, and a save holds the file as it was loaded.
        app.key("Control_L+z")
        vxe2e.xdotool("mousemove", "--sync", str(self.x + 20), str(self.y + BAR + VIEW_H - 20))
        back = self.settled()
        m, now = self.gold(back)
        self.assertGreater(m, 20, "the idol is in view again")
        self.assertLess(abs(now[0] - idol[0]) + abs(now[1] - idol[1]), 40,
                        "the idol is back at %s (it is at %s)" % (idol, now))
        app.key("Control_L+s")
        again = os.path.join(folder, "demo_edited_1.tr4")
        self.assertTrue(vxe2e.wait_until(lambda: os.path.exists(again)), "the second save took the next name")
        self.assertTrue(filecmp.cmp(level, again, shallow=False), "without the edit: the original's bytes")
        app.key("Escape")  # saved: it quits at once
        self.assertEqual(app.wait_exit(5.0), 0, app.errors())

    def test_save_command_copies_every_generation_byte_for_byte(self):
        out_folder = tempfile.mkdtemp(prefix="vx-e2e-save-cli-")
        for name in sorted(os.listdir(self.folder)):
            source, out = os.path.join(self.folder, name), os.path.join(out_folder, name)
            result = vxe2e.run(["--save", out, source])
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertTrue(filecmp.cmp(source, out, shallow=False), name)
        same = vxe2e.run(["--save", os.path.join(self.folder, "demo.phd"), os.path.join(self.folder, "demo.phd")])
        self.assertEqual(same.returncode, 2, "the original is never written over")
        self.assertEqual(vxe2e.run(["--save", os.path.join(out_folder, "x.tr4")]).returncode, 2)
        missing = vxe2e.run(["--save", os.path.join(out_folder, "x.tr4"), os.path.join(out_folder, "none.tr4")])
        self.assertEqual(missing.returncode, 1)


if __name__ == "__main__":
    unittest.main()
