"""Edit mode with real X input: in the free camera a right click on the demo's idol selects it (its
selection box is drawn around it), a right drag moves it over the level, and Escape drops the
selection before it quits. A right click on a row of the objects list and a right drag into the
view place a new object of that row there."""
import os
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import vxe2e  # noqa: E402

BAR = 25  # title bar rows above the 3D view
VIEW_W, VIEW_H = 1280, 720
STEP = 2

GOLD = lambda p: p[0] > 170 and p[1] > 130 and p[2] < 90 and p[0] - p[2] > 120  # noqa: E731


class EditTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="vx-e2e-edit-")
        subprocess.run([os.path.join(vxe2e.BUILD_DIR, "levelgen"), "demo", cls.folder], check=True,
                       capture_output=True, timeout=120)

    def gold(self, shot):
        """Gold samples of the view (the idol) and their centre in screen pixels. Only the middle
        three fifths: the side lists' thumbnails stand in the outer ones, the bright middle card
        framed in yellow."""
        n, sx, sy = 0, 0, 0
        for vy in range(0, int(VIEW_H * 0.85), STEP):
            for vx in range(int(VIEW_W * 0.2), int(VIEW_W * 0.8), STEP):
                if GOLD(shot.pixel(self.x + vx, self.y + BAR + vy)):
                    n, sx, sy = n + 1, sx + vx, sy + vy
        if n == 0:
            return 0, None
        return n, (self.x + sx // n, self.y + BAR + sy // n)

    def brightened(self, before, after, centre, reach=120):
        """Pixels around `centre` that the second picture shows much brighter than the first."""
        cx, cy = centre
        count = 0
        for y in range(cy - reach, cy + reach, STEP):
            for x in range(cx - reach, cx + reach, STEP):
                if sum(after.pixel(x, y)) > sum(before.pixel(x, y)) + 90:
                    count += 1
        return count

    def right_drag(self, start, end):
        """Presses the right button at `start`, moves to `end` in ten steps and lets go."""
        vxe2e.xdotool("mousemove", "--sync", str(start[0]), str(start[1]))
        vxe2e.xdotool("mousedown", "3")
        for i in range(1, 11):
            vxe2e.xdotool("mousemove", "--sync", str(start[0] + (end[0] - start[0]) * i // 10),
                          str(start[1] + (end[1] - start[1]) * i // 10))
            time.sleep(0.1)
        time.sleep(0.5)
        vxe2e.xdotool("mouseup", "3")

    def settled(self):
        last = None
        deadline = time.time() + 20
        while time.time() < deadline:
            time.sleep(0.6)
            shot = vxe2e.screenshot()
            n, _ = self.gold(shot)
            if last is not None and n == last:
                return shot
            last = n
        return vxe2e.screenshot()

    def test_right_click_selects_the_idol_and_a_right_drag_moves_it(self):
        app = vxe2e.App([os.path.join(self.folder, "demo.tr4")], cwd=tempfile.mkdtemp(prefix="vx-e2e-edit-run-"))
        self.addCleanup(app.close)
        app.wait_for_window()
        self.x, self.y, _, _ = app.geometry()
        time.sleep(2)
        app.key("Tab")  # the free camera, behind the character
        time.sleep(3)
        # A little over a quarter turn to the left: the idol on its ledge comes into view, clear of the
        # side lists in the outer fifths.
        cx, cy = self.x + VIEW_W // 2, self.y + BAR + VIEW_H // 2
        app.drag(cx, cy, cx - 330, cy)
        vxe2e.xdotool("mousemove", "--sync", str(self.x + 20), str(self.y + BAR + VIEW_H - 20))
        before = self.settled()
        n, idol = self.gold(before)
        self.assertGreater(n, 20, "the idol is in view")

        vxe2e.xdotool("mousemove", "--sync", str(idol[0]), str(idol[1]))
        vxe2e.xdotool("click", "3")
        time.sleep(1.5)
        vxe2e.xdotool("mousemove", "--sync", str(self.x + 20), str(self.y + BAR + VIEW_H - 20))
        selected = self.settled()
        lines = self.brightened(before, selected, idol)
        if lines < 40:
            vxe2e.screenshot(os.path.join(app.cwd, "selected.png"))
        self.assertGreater(lines, 40, "the selection box is drawn around the idol (see %s)" % app.cwd)

        # A right drag down and to the right: the idol goes onto the floor there.
        target = (idol[0] + 250, idol[1] + 230)
        self.right_drag(idol, target)
        vxe2e.xdotool("mousemove", "--sync", str(self.x + 20), str(self.y + BAR + VIEW_H - 20))
        moved = self.settled()
        m, now = self.gold(moved)
        self.assertGreater(m, 20, "the idol is still in view")
        dx, dy = now[0] - idol[0], now[1] - idol[1]
        if dx < 100 or dy < 100:
            vxe2e.screenshot(os.path.join(app.cwd, "moved.png"))
        self.assertGreater(dx, 100, "the idol moved right, from %s to %s" % (idol, now))
        self.assertGreater(dy, 100, "the idol moved down, from %s to %s" % (idol, now))

        # Escape first drops the selection, then quits.
        app.key("Escape")
        self.assertIsNone(app.wait_exit(1.5), "the first Escape only drops the selection")
        dropped = self.settled()
        self.assertGreater(self.brightened(dropped, moved, now), 40, "the selection box is gone")
        # The moved idol is an unsaved edit: the second Escape asks, the third quits.
        app.key("Escape")
        self.assertIsNone(app.wait_exit(1.5), "unsaved edits are asked about first")
        app.key("Escape")
        self.assertEqual(app.wait_exit(5.0), 0, app.errors())

    def changed(self, before, after, centre, reach=90):
        """Pixels around `centre` that differ clearly between the two pictures."""
        cx, cy = centre
        count = 0
        for y in range(cy - reach, cy + reach, STEP):
            for x in range(cx - reach, cx + reach, STEP):
                if sum(abs(a - b) for a, b in zip(after.pixel(x, y), before.pixel(x, y))) > 90:
                    count += 1
        return count

    def test_a_list_row_dragged_into_the_view_places_a_new_object(self):
        app = vxe2e.App([os.path.join(self.folder, "demo.tr4")], cwd=tempfile.mkdtemp(prefix="vx-e2e-edit-run-"))
        self.addCleanup(app.close)
        app.wait_for_window()
        self.x, self.y, _, _ = app.geometry()
        time.sleep(2)
        app.key("Tab")
        time.sleep(3)
        cx, cy = self.x + VIEW_W // 2, self.y + BAR + VIEW_H // 2
        app.drag(cx, cy, cx - 330, cy)
        vxe2e.xdotool("mousemove", "--sync", str(self.x + 20), str(self.y + BAR + VIEW_H - 20))
        before = self.settled()
        n, idol = self.gold(before)
        self.assertGreater(n, 20, "the idol is in view")
        # The floor below and to the right of the idol, where the other test drops it.
        target = (idol[0] + 250, idol[1] + 230)

        # The objects list: the row below the middle one (the middle one is the character).
        row = (self.x + int(VIEW_W * 0.9), self.y + BAR + int(VIEW_H * 4.5 / 7))
        self.right_drag(row, target)
        vxe2e.xdotool("mousemove", "--sync", str(self.x + 20), str(self.y + BAR + VIEW_H - 20))
        placed = self.settled()
        changed = self.changed(before, placed, target)
        if changed < 150:
            vxe2e.screenshot(os.path.join(app.cwd, "placed.png"))
        self.assertGreater(changed, 150, "a new object stands at the drop point (see %s)" % app.cwd)
        n_after, _ = self.gold(placed)
        self.assertGreater(n_after, 20, "the idol stays where it was")


if __name__ == "__main__":
    unittest.main(verbosity=2)
