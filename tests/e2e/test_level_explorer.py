"""The level explorer in the real window: L opens it on the tab the ini file remembers, a number
typed into the Items search leaves the one matching row, a click on it flies the camera there
(the view changes), and the open state and tab are written back to the ini file under
$XDG_CONFIG_HOME at exit."""
import os
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import vxe2e  # noqa: E402

# Where the ini file puts the window (client pixels) and its rows, with Dear ImGui's default style.
WIN_X, WIN_Y, WIN_W, WIN_H = 600, 60, 660, 480
SEARCH_Y = WIN_Y + 85  # the search box under the tab bar
FIRST_ROW_Y = WIN_Y + 125  # the first row under the table's header


def differing(a, b, x0, y0, x1, y1, step=4):
    """Pixels (sampled every `step`) that differ between two screenshots."""
    return sum(1 for y in range(y0, y1, step) for x in range(x0, x1, step) if a.pixel(x, y) != b.pixel(x, y))


class LevelExplorerTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="vx-e2e-explorer-")
        subprocess.run([os.path.join(vxe2e.BUILD_DIR, "levelgen"), "demo", cls.folder], check=True,
                       capture_output=True, timeout=120)

    def test_search_click_and_fly_there(self):
        config = tempfile.mkdtemp(prefix="vx-e2e-explorer-config-")
        os.makedirs(os.path.join(config, "vantolex"))
        ini = os.path.join(config, "vantolex", "imgui.ini")
        with open(ini, "w") as f:
            f.write("[Window][Level]\nPos=%d,%d\nSize=%d,%d\nCollapsed=0\n\n"
                    "[LevelExplorer][State]\nOpen=0\nTab=1\n\n" % (WIN_X, WIN_Y, WIN_W, WIN_H))
        run = tempfile.mkdtemp(prefix="vx-e2e-explorer-run-")
        app = vxe2e.App([os.path.join(self.folder, "demo.tr4")], cwd=run, env={"XDG_CONFIG_HOME": config})
        self.addCleanup(app.close)
        app.wait_for_window()
        x, y, _, _ = app.geometry()
        vxe2e.xdotool("mousemove", str(x + 300), str(y + 600))
        time.sleep(2)  # the level is in, the camera behind the character

        closed = vxe2e.screenshot()
        app.key("l")
        self.assertTrue(vxe2e.wait_until(lambda: differing(
            closed, vxe2e.screenshot(), x + WIN_X, y + WIN_Y, x + WIN_X + WIN_W, y + WIN_Y + WIN_H) > 500,
            timeout=10), run)

        # The Items tab (from the ini file): type 121 is one item of the demo level.
        app.click(x + WIN_X + WIN_W // 2, y + SEARCH_Y)
        time.sleep(0.3)
        vxe2e.xdotool("type", "--delay", "80", "121")
        time.sleep(0.5)
        searched = vxe2e.screenshot(os.path.join(run, "searched.png"))
        # One row left: the rows below the first are empty table.
        below = [searched.pixel(x + WIN_X + 40, y + FIRST_ROW_Y + 40 + 17 * i) for i in range(3)]
        self.assertEqual(len(set(below)), 1, (run, below))

        app.click(x + WIN_X + 30, y + FIRST_ROW_Y)
        moved = lambda: differing(searched, vxe2e.screenshot(), x + 20, y + 60, x + WIN_X - 20, y + 700) > 300
        self.assertTrue(vxe2e.wait_until(moved, timeout=10), run)
        time.sleep(2)  # the camera has eased to the item
        there = vxe2e.screenshot(os.path.join(run, "there.png"))
        self.assertGreater(differing(closed, there, x + 20, y + 60, x + WIN_X - 20, y + 700), 300, run)

        # Leaving writes the ini file: open, on the Items tab, nothing in the working directory.
        # The go-to selected the item: the first Escape drops that selection, the second quits.
        app.key("Escape")
        self.assertIsNone(app.wait_exit(1.5), run)
        app.key("Escape")
        self.assertIsNotNone(app.wait_exit(10), run)
        with open(ini) as f:
            text = f.read()
        self.assertIn("[LevelExplorer][State]\nOpen=1\nTab=1\n", text)
        self.assertFalse(os.path.exists(os.path.join(run, "imgui.ini")))


if __name__ == "__main__":
    unittest.main()
