"""A window of any size: resized from outside (as a window manager does) or by its own edges and
maximise box, it shows the level over its whole area and the title bar across its width, and it
comes back at the size, place and full-screen state it had when it was closed."""
import os
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import vxe2e  # noqa: E402

BAR = 25  # title bar rows
SILVER_TEXT = lambda p: min(p) > 150  # noqa: E731  the title bar's labels
BLACK = lambda p: max(p) < 12  # noqa: E731  nothing drawn


class ResizeTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="vx-e2e-resize-")
        subprocess.run([os.path.join(vxe2e.BUILD_DIR, "levelgen"), "demo", cls.folder], check=True,
                       capture_output=True, timeout=120)

    def setUp(self):
        # A settings folder of this test's own: what one run remembers is read by the next.
        self.config = tempfile.mkdtemp(prefix="vx-e2e-resize-config-")

    def start(self, level="demo.tr4"):
        app = vxe2e.App([os.path.join(self.folder, level)], env={"XDG_CONFIG_HOME": self.config})
        self.addCleanup(app.close)
        app.wait_for_window()
        return app

    def wait_for_picture(self, app, check, what, timeout=20):
        """Screenshots until check(shot, geometry) holds: the window takes a new size before the
        first picture at that size is swapped in."""
        deadline = time.time() + timeout
        while True:
            g = app.geometry()
            shot = vxe2e.screenshot()
            if check(shot, g):
                return shot
            if time.time() > deadline:
                vxe2e.screenshot(os.path.join(app.cwd, "failed.png"))
                self.fail("%s within %.0f s (screen in %s)" % (what, timeout, app.cwd))
            time.sleep(0.2)

    def whole(self, shot, g):
        """The title bar's grey runs across the top row and the level fills the view: of a grid
        of points over the view below the bar, hardly any is black (the demo level's first room
        fills it)."""
        x, y, w, h = g
        bar = all(shot.pixel(px, y + 1) == vxe2e.TITLE_BAR_GREY for px in range(x + 1, x + w - 1, 7))
        points = [(x + w * i // 20, y + BAR + (h - BAR) * j // 20) for i in range(1, 20) for j in range(1, 20)]
        black = sum(1 for p in points if BLACK(shot.pixel(*p)))
        # The grey also ends at the window's right edge, and the close label is drawn just
        # inside it: a picture drawn for this width, not an older one cut or padded.
        edge = x + w >= shot.width or shot.pixel(x + w, y + 1) != vxe2e.TITLE_BAR_GREY
        close = shot.count(x + w - 20, y + 2, x + w - 4, y + 23, SILVER_TEXT) > 8
        return bar and edge and close and black < len(points) // 20

    def test_a_resized_window_shows_the_level_over_its_whole_area(self):
        app = self.start()
        self.wait_for_picture(app, self.whole, "the level and the bar at 1280 x 745")
        for size in ((1000, 600), (1600, 950), (640, 400)):
            with self.subTest(size=size):
                vxe2e.xdotool("windowsize", app.window, str(size[0]), str(size[1]))
                app.wait_geometry(lambda g: g[2:] == size)
                shot = self.wait_for_picture(app, self.whole, "the level and the bar at %d x %d" % size)
                x, y, w, _ = app.geometry()
                # The caption at the left, and nothing between it and the boxes at the right.
                self.assertGreater(shot.count(x + 4, y + 2, x + 120, y + 23, SILVER_TEXT), 40)
                self.assertEqual(shot.count(x + 300, y + 2, x + w - 60, y + 23, SILVER_TEXT), 0)
        app.key("Escape")
        self.assertEqual(app.wait_exit(5.0), 0, app.errors())

    def test_edges_and_the_maximise_box_resize_it(self):
        app = self.start()
        x, y, w, h = app.geometry()
        # The bottom right corner follows the pointer.
        app.drag(x + w - 3, y + h - 3, x + w - 203, y + h - 103)
        app.wait_geometry(lambda g: g == (x, y, w - 200, h - 100))
        # The left edge moves the left side only.
        app.drag(x + 2, y + h // 2, x + 52, y + h // 2)
        app.wait_geometry(lambda g: g == (x + 50, y, w - 250, h - 100))
        self.wait_for_picture(app, self.whole, "the level after the drags")

        # A double click on the title bar fills the screen (no panel here: all of it) and gives
        # the old place back; so does the maximise box left of the close label.
        x, y, w, h = app.geometry()
        shot = vxe2e.screenshot()
        screen = (0, 0, shot.width, shot.height)
        vxe2e.xdotool("mousemove", "--sync", str(x + w // 2), str(y + 12))
        vxe2e.xdotool("click", "--repeat", "2", "--delay", "80", "1")
        app.wait_geometry(lambda g: g == screen)
        self.wait_for_picture(app, self.whole, "the level maximised")
        time.sleep(0.6)  # two clicks further apart than a double click
        vxe2e.xdotool("click", "--repeat", "2", "--delay", "80", "1")
        app.wait_geometry(lambda g: g == (x, y, w, h))
        app.click(x + w - 30, y + 12)
        app.wait_geometry(lambda g: g == screen)
        app.click(shot.width - 30, 12)
        app.wait_geometry(lambda g: g == (x, y, w, h))
        app.key("Escape")
        self.assertEqual(app.wait_exit(5.0), 0, app.errors())

    def test_size_place_and_full_screen_are_remembered(self):
        app = self.start()
        vxe2e.xdotool("windowsize", app.window, "1000", "600")
        vxe2e.xdotool("windowmove", app.window, "130", "90")
        app.wait_geometry(lambda g: g == (130, 90, 1000, 600))
        app.key("Escape")
        self.assertEqual(app.wait_exit(5.0), 0, app.errors())
        with open(os.path.join(self.config, "vantolex", "window")) as f:
            self.assertIn("width 1000\n", f.read())

        app = self.start()
        app.wait_geometry(lambda g: g == (130, 90, 1000, 600))
        self.wait_for_picture(app, self.whole, "the level in the remembered window")
        shot = vxe2e.screenshot()
        app.key("alt+Return")
        app.wait_geometry(lambda g: g == (0, 0, shot.width, shot.height))
        app.key("Escape")
        self.assertEqual(app.wait_exit(5.0), 0, app.errors())

        # It comes back full screen (no title bar to wait for), and Alt+Enter gives back the
        # window it had before.
        app = vxe2e.App([os.path.join(self.folder, "demo.tr4")], env={"XDG_CONFIG_HOME": self.config})
        self.addCleanup(app.close)
        self.assertTrue(vxe2e.wait_until(lambda: vxe2e.xdotool(
            "search", "--onlyvisible", "--name", "^Vantolex( - .*)?$", check=False).strip()), app.errors())
        app.window = vxe2e.xdotool("search", "--onlyvisible", "--name", "^Vantolex( - .*)?$").split()[0]
        app.wait_geometry(lambda g: g == (0, 0, shot.width, shot.height))
        time.sleep(0.5)  # a chord in the same frames as the start-up keys would merge with them
        app.key("alt+Return")
        app.wait_geometry(lambda g: g == (130, 90, 1000, 600))
        app.key("Escape")
        self.assertEqual(app.wait_exit(5.0), 0, app.errors())

    def test_a_broken_or_foreign_place_is_not_taken(self):
        os.makedirs(os.path.join(self.config, "vantolex"))
        path = os.path.join(self.config, "vantolex", "window")
        for text, what in (("left 10\ntop 10\nwidth 50\n", "not whole"),
                           ("left 9000\ntop -9000\nwidth 1000\nheight 600\nmaximised 0\nfull-screen 0\n",
                            "off every screen")):
            with self.subTest(what):
                with open(path, "w") as f:
                    f.write(text)
                app = self.start()
                x, y, w, h = app.geometry()
                shot = vxe2e.screenshot()
                # On the screen, and whole: the default size, or the remembered size centred.
                self.assertTrue(0 <= x and 0 <= y and x + w <= shot.width and y + h <= shot.height, (x, y, w, h))
                self.assertEqual((w, h), (1280, 745) if what == "not whole" else (1000, 600))
                app.close()


if __name__ == "__main__":
    unittest.main(verbosity=2)
