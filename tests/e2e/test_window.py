"""The real window under Xvfb: size, title bar, closing by Escape and by the "X", dragging."""
import os
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import vxe2e  # noqa: E402

SILVER_TEXT = lambda p: min(p) > 150  # noqa: E731  anti-aliased silver glyph pixels


class WindowTest(unittest.TestCase):
    def start(self):
        # A level that does not exist: the window still opens and shows an empty level. A
        # settings folder of its own, so that no place remembered by another run moves it.
        config = tempfile.mkdtemp(prefix="vx-e2e-window-")
        app = vxe2e.App(["no-such-level.tr4"], env={"XDG_CONFIG_HOME": config})
        self.addCleanup(app.close)
        app.wait_for_window()
        return app

    def test_window_size_title_bar_and_escape(self):
        app = self.start()
        x, y, w, h = app.geometry()
        self.assertEqual((w, h), (1280, 745))
        shot = vxe2e.screenshot(os.path.join(app.cwd, "window.png"))
        for px in (x + 200, x + 640, x + 1200):
            self.assertEqual(shot.pixel(px, y + 2), vxe2e.TITLE_BAR_GREY, "title bar at x %d" % px)
            self.assertEqual(shot.pixel(px, y + 23), vxe2e.TITLE_BAR_GREY)
        self.assertNotEqual(shot.pixel(x + 640, y + 30), vxe2e.TITLE_BAR_GREY, "the 3D view starts below 25 rows")
        # " Vantolex v0.23" at the left and "X" at the right, silver on grey; nothing in between.
        self.assertGreater(shot.count(x + 4, y + 2, x + 140, y + 23, SILVER_TEXT), 60)
        self.assertGreater(shot.count(x + w - 30, y + 2, x + w - 4, y + 23, SILVER_TEXT), 8)
        self.assertEqual(shot.count(x + 400, y + 2, x + 900, y + 23, SILVER_TEXT), 0)

        app.key("Escape")
        self.assertEqual(app.wait_exit(5.0), 0, app.errors())

    def test_click_on_close_label_exits(self):
        app = self.start()
        x, y, w, _ = app.geometry()
        app.click(x + w - 13, y + 13)
        self.assertEqual(app.wait_exit(5.0), 0, app.errors())

    def test_drag_by_title_bar_moves_the_window(self):
        app = self.start()
        x, y, _, _ = app.geometry()
        app.drag(x + 300, y + 12, x + 360, y + 52)
        nx, ny, _, _ = app.geometry()
        self.assertEqual((nx - x, ny - y), (60, 40))
        # A drag in the 3D view turns the camera; it never moves the window.
        app.drag(nx + 600, ny + 300, nx + 700, ny + 350)
        self.assertEqual(app.geometry()[:2], (nx, ny))
        app.key("Escape")
        self.assertEqual(app.wait_exit(5.0), 0, app.errors())

    def test_alt_enter_toggles_full_screen_and_back(self):
        app = self.start()
        x, y, _, _ = app.geometry()
        shot = vxe2e.screenshot()
        app.key("alt+Return")
        app.wait_geometry(lambda g: g == (0, 0, shot.width, shot.height))
        # The window takes its new size before the first picture at that size is swapped in:
        # wait for that picture, however long a busy machine takes to draw it.
        deadline = time.time() + 10
        while True:
            full = vxe2e.screenshot(os.path.join(app.cwd, "full.png"))
            if full.pixel(shot.width // 2, 12) != vxe2e.TITLE_BAR_GREY or time.time() > deadline:
                break
            time.sleep(0.1)
        self.assertNotEqual(full.pixel(shot.width // 2, 12), vxe2e.TITLE_BAR_GREY, "no title bar in full screen")
        app.key("alt+Return")
        app.wait_geometry(lambda g: g == (x, y, 1280, 745))
        app.key("Escape")
        self.assertEqual(app.wait_exit(5.0), 0, app.errors())


if __name__ == "__main__":
    unittest.main(verbosity=2)
