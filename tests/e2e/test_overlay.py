"""The debug overlay in the real window: key 7 puts green labels over the items (the character's
"Item 0" and "LARA" in a fourth-generation level) and takes them away again; in edit mode the two
side lists of thumbnails and the "Edit Mode" banner show, and F6 hides and shows them."""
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

LABEL_GREEN = lambda p: p[1] > 150 and p[0] < 100 and p[2] < 100  # noqa: E731  (0.15, 0.75, 0.15)
BANNER_GREY = lambda p: all(110 <= c <= 145 for c in p) and max(p) - min(p) <= 6  # noqa: E731


class OverlayTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="vx-e2e-overlay-")
        for name, extra in [("demo.tr4", []), ("still.tr4", ["--no-items"])]:
            subprocess.run([os.path.join(vxe2e.BUILD_DIR, "levelgen"), "write", "tr4", os.path.join(cls.folder, name),
                            "--demo"] + extra, check=True, capture_output=True, timeout=120)

    def start(self, level):
        app = vxe2e.App([os.path.join(self.folder, level)])
        self.addCleanup(app.close)
        app.wait_for_window()
        self.x, self.y, _, _ = app.geometry()
        return app

    def count(self, shot, predicate, x0=0, x1=VIEW_W, y0=0, y1=VIEW_H):
        return sum(1 for vy in range(y0, y1, STEP) for vx in range(x0, x1, STEP)
                   if predicate(shot.pixel(self.x + vx, self.y + BAR + vy)))

    def banner(self, shot):
        """Grey text of "Edit Mode" in the top left of the view."""
        return self.count(shot, BANNER_GREY, 60, 520, 0, 80)

    def changed(self, a, b, x0, x1):
        """Pixels of a strip of the view (above the status line) that differ between two shots."""
        return sum(1 for vy in range(80, int(VIEW_H * 0.85), STEP) for vx in range(x0, x1, STEP)
                   if max(abs(p - q) for p, q in zip(a.pixel(self.x + vx, self.y + BAR + vy),
                                                    b.pixel(self.x + vx, self.y + BAR + vy))) > 24)

    def test_key_7_labels_the_items(self):
        app = self.start("demo.tr4")
        time.sleep(2)
        before = self.count(vxe2e.screenshot(), LABEL_GREEN)
        app.key("7")
        self.assertTrue(vxe2e.wait_until(lambda: self.count(vxe2e.screenshot(), LABEL_GREEN) > before + 150, 10),
                        "labels appear")
        app.key("7")
        self.assertTrue(vxe2e.wait_until(lambda: self.count(vxe2e.screenshot(), LABEL_GREEN) < before + 40, 10),
                        "labels go")
        self.assertEqual(app.proc.poll(), None)

    def test_f6_hides_the_side_lists(self):
        app = self.start("still.tr4")
        time.sleep(2)
        if self.banner(vxe2e.screenshot()) < 30:
            app.key("Tab")  # into edit mode
        self.assertTrue(vxe2e.wait_until(lambda: self.banner(vxe2e.screenshot()) >= 30, 10), "edit mode banner")
        time.sleep(1.5)  # the lists slide in
        shown = vxe2e.screenshot()
        app.key("F6")
        self.assertTrue(vxe2e.wait_until(lambda: self.banner(vxe2e.screenshot()) < 5, 10), "F6 hides the banner")
        time.sleep(0.5)
        hidden = vxe2e.screenshot()
        # Both outer fifths change (the thumbnails leave); nothing else moves in this level.
        self.assertGreater(self.changed(shown, hidden, 0, VIEW_W // 5), 100)
        self.assertGreater(self.changed(shown, hidden, VIEW_W * 4 // 5, VIEW_W), 100)
        time.sleep(0.5)
        # (The help panel in the lower right lights the keys pressed: only the left side is compared.)
        self.assertEqual(self.changed(hidden, vxe2e.screenshot(), 0, VIEW_W // 5), 0, "without the list it holds still")
        app.key("F6")
        self.assertTrue(vxe2e.wait_until(lambda: self.banner(vxe2e.screenshot()) >= 30, 10), "F6 brings them back")
        time.sleep(0.5)
        self.assertGreater(self.changed(hidden, vxe2e.screenshot(), VIEW_W * 4 // 5, VIEW_W), 100)


if __name__ == "__main__":
    unittest.main()
