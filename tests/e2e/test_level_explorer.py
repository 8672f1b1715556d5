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
TAB_Y = WIN_Y + 59  # the tab bar
HEADER_Y = WIN_Y + 104  # the table's header on the Rooms tab
ROOMS_FIRST_ROW_Y = WIN_Y + 122


def differing(a, b, x0, y0, x1, y1, step=4):
    """Pixels (sampled every `step`) that differ between two screenshots."""
    return sum(1 for y in range(y0, y1, step) for x in range(x0, x1, step) if a.pixel(x, y) != b.pixel(x, y))


def crop(shot, x0, y0, x1, y1):
    return [shot.pixel(x, y) for y in range(y0, y1, 2) for x in range(x0, x1, 2)]


class LevelExplorerTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="vx-e2e-explorer-")
        subprocess.run([os.path.join(vxe2e.BUILD_DIR, "levelgen"), "demo", cls.folder], check=True,
                       capture_output=True, timeout=120)

    def start(self, tab):
        """The demo level with the Level window open at WIN_X, WIN_Y on `tab`; the pointer in the view."""
        config = tempfile.mkdtemp(prefix="vx-e2e-explorer-config-")
        os.makedirs(os.path.join(config, "vantolex"))
        with open(os.path.join(config, "vantolex", "imgui.ini"), "w") as f:
            f.write("[Window][Level]\nPos=%d,%d\nSize=%d,%d\nCollapsed=0\n\n"
                    "[LevelExplorer][State]\nOpen=1\nTab=%d\n\n" % (WIN_X, WIN_Y, WIN_W, WIN_H, tab))
        run = tempfile.mkdtemp(prefix="vx-e2e-explorer-run-")
        app = vxe2e.App([os.path.join(self.folder, "demo.tr4")], cwd=run, env={"XDG_CONFIG_HOME": config})
        self.addCleanup(app.close)
        app.wait_for_window()
        x, y, _, _ = app.geometry()
        vxe2e.xdotool("mousemove", str(x + 300), str(y + 600))
        # The rooms are listed once the level is in.
        listed = lambda: vxe2e.screenshot().pixel(x + WIN_X + 16, y + ROOMS_FIRST_ROW_Y) != \
            vxe2e.screenshot().pixel(x + WIN_X + 16, y + ROOMS_FIRST_ROW_Y + 80)
        self.assertTrue(vxe2e.wait_until(listed, timeout=20), run)
        return app, run, x, y

    def wait_for_change(self, before, region, what, run):
        changed = lambda: crop(vxe2e.screenshot(), *region) != before
        self.assertTrue(vxe2e.wait_until(changed, timeout=5), "%s: no change (%s)" % (what, run))

    def wait_until_still(self, region):
        """The region's picture once two looks a fifth of a second apart agree."""
        last = None
        for _ in range(50):
            now = crop(vxe2e.screenshot(), *region)
            if now == last:
                return now
            last = now
            time.sleep(0.2)
        self.fail("the picture never came to rest")

    def test_every_click_and_key_counts(self):
        app, run, x, y = self.start(0)
        rows = (x + WIN_X + 8, y + ROOMS_FIRST_ROW_Y - 6, x + WIN_X + 60, y + ROOMS_FIRST_ROW_Y + 64)
        # One click on each header, straight after the other: each sorts (the room column's order
        # changes every time: faces 3 2 1 0, position 0 3 2 1, sectors 3 2 1 0).
        for name, header_x in (("Faces", 305), ("Position", 90), ("Sectors", 165)):
            before = crop(vxe2e.screenshot(), *rows)
            app.click(x + WIN_X + header_x, y + HEADER_Y)
            self.wait_for_change(before, rows, "a click on " + name, run)
        tabs = (x + WIN_X + 8, y + HEADER_Y - 4, x + WIN_X + 200, y + HEADER_Y + 20)
        before = crop(vxe2e.screenshot(), *tabs)
        app.click(x + WIN_X + 77, y + TAB_Y)  # the Items tab
        self.wait_for_change(before, tabs, "a click on the Items tab", run)

        # A row flies the free camera there; Tab walks again and Up runs, with the pointer still
        # over the window: the footer's position follows.
        app.click(x + WIN_X + 30, y + FIRST_ROW_Y)
        footer = (x + WIN_X + 8, y + WIN_Y + WIN_H - 24, x + WIN_X + WIN_W - 8, y + WIN_Y + WIN_H - 6)
        flying = self.wait_until_still(footer)
        app.key("Tab")
        self.wait_for_change(flying, footer, "Tab", run)
        walking = self.wait_until_still(footer)
        vxe2e.xdotool("keydown", "Up")
        try:
            self.wait_for_change(walking, footer, "holding Up", run)
        finally:
            vxe2e.xdotool("keyup", "Up")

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
