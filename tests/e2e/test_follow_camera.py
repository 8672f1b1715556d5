"""The follow camera stays in the level, driven with real X key holds: running into the wooden
gallery and turning there (demo.phd), and turning at the wall beside the gallery's door
(demo.tr4), the view keeps the character in sight, never turns one colour and never shows the
black outside of the rooms."""
import collections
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
STEP = 8  # every eighth pixel of every eighth row
VIEW_ROWS = int(VIEW_H * 0.85)  # above the status line


def shirt(p):
    """The character's teal shirt: nothing else in the demo rooms is that green and blue."""
    return p[1] > p[0] + 40 and p[2] > p[0] + 40


def black(p):
    return max(p) < 12


class FollowCameraTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="vx-e2e-follow-")
        subprocess.run([os.path.join(vxe2e.BUILD_DIR, "levelgen"), "demo", cls.folder], check=True,
                       capture_output=True, timeout=120)

    def start(self, level):
        app = vxe2e.App([os.path.join(self.folder, level)],
                        cwd=tempfile.mkdtemp(prefix="vx-e2e-follow-run-"))
        self.addCleanup(app.close)
        app.wait_for_window()
        self.x, self.y, _, _ = app.geometry()
        return app

    def view(self):
        """Samples of the 3D view as rows of pixels."""
        shot = vxe2e.screenshot()
        return [[shot.pixel(self.x + vx, self.y + BAR + vy) for vx in range(0, VIEW_W, STEP)]
                for vy in range(0, VIEW_ROWS, STEP)]

    @staticmethod
    def flat(rows):
        return [p for row in rows for p in row]

    def settled(self):
        """Waits until two views in a row are nearly the same; returns the last."""
        last = None
        deadline = time.time() + 30
        while time.time() < deadline:
            time.sleep(0.5)
            now = self.view()
            if last is not None:
                differ = sum(1 for p, q in zip(self.flat(last), self.flat(now))
                             if max(abs(p[i] - q[i]) for i in range(3)) > 40)
                if differ < 0.01 * len(self.flat(now)):
                    return now
            last = now
        return last

    def assert_in_the_level(self, rows, what):
        """No half of the view black (outside every room), and not one colour (inside a wall)."""
        half_w, half_h = len(rows[0]) // 2, len(rows) // 2
        halves = {"left": [p for row in rows for p in row[:half_w]],
                  "right": [p for row in rows for p in row[half_w:]],
                  "top": self.flat(rows[:half_h]), "bottom": self.flat(rows[half_h:])}
        for name, pixels in halves.items():
            share = sum(1 for p in pixels if black(p)) / float(len(pixels))
            self.assertLess(share, 0.3, "%s: the %s half of the view is black" % (what, name))
        pixels = self.flat(rows)
        colours = collections.Counter((p[0] // 32, p[1] // 32, p[2] // 32) for p in pixels)
        share = colours.most_common(1)[0][1] / float(len(pixels))
        self.assertLess(share, 0.75, "%s: the view is nearly one colour" % what)

    def assert_character_seen(self, rows, what):
        self.assertGreater(sum(1 for p in self.flat(rows) if shirt(p)), 10, "%s: the character is out of sight" % what)

    def hold(self, app, keys, seconds, what):
        """Holds the keys ("Up+Right") for `seconds` (the user's keystroke), looking at every view
        meanwhile."""
        vxe2e.xdotool("windowfocus", "--sync", app.window, check=False)
        for key in keys.split("+"):
            vxe2e.xdotool("keydown", key)
        try:
            end = time.time() + seconds
            while time.time() < end:
                self.assert_in_the_level(self.view(), "%s, holding %s" % (what, keys))
        finally:
            for key in keys.split("+"):
                vxe2e.xdotool("keyup", key)

    def walk(self, level, holds):
        app = self.start(level)
        self.assert_character_seen(self.settled(), level + " at the start")
        for key, seconds in holds:
            self.hold(app, key, seconds, level)
        rested = self.settled()
        what = "%s after %s" % (level, ", ".join("%s %.1f s" % h for h in holds))
        self.assert_in_the_level(rested, what)
        self.assert_character_seen(rested, what)
        app.key("Escape")
        self.assertEqual(app.wait_exit(5.0), 0, app.errors())

    # The first two holds of each are the reported ones; running in circles then takes the camera
    # along the walls and through the door whatever the frame rate made of them.
    def test_turning_in_the_gallery_keeps_the_camera_inside(self):
        self.walk("demo.phd", [("Up", 2.0), ("Right", 1.2), ("Up+Right", 6.0)])

    def test_turning_at_the_wall_keeps_the_character_in_sight(self):
        self.walk("demo.tr4", [("Up", 2.0), ("Left", 0.7), ("Up+Left", 6.0)])


if __name__ == "__main__":
    unittest.main(verbosity=2)
