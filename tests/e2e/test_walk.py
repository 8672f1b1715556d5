"""Walking the demo character with real X input: after a load the character has control and the
camera follows it; holding the Up arrow runs it (the view moves with it), C hands the view back
to the free camera, and Tab switches between walking and flying, with cinema bars while flying."""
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
STEP = 4  # every fourth pixel of every fourth row


def demo_folder():
    folder = tempfile.mkdtemp(prefix="vx-e2e-walk-")
    subprocess.run([os.path.join(vxe2e.BUILD_DIR, "levelgen"), "demo", folder], check=True,
                   capture_output=True, timeout=120)
    return folder


class WalkTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = demo_folder()

    def start(self, level):
        app = vxe2e.App([os.path.join(self.folder, level)], cwd=tempfile.mkdtemp(prefix="vx-e2e-walk-run-"))
        self.addCleanup(app.close)
        app.wait_for_window()
        self.x, self.y, _, _ = app.geometry()
        return app

    def view(self, shot, rows=(0, int(VIEW_H * 0.85))):
        """Samples of the 3D view (above the status line) as one flat list of pixels."""
        return [shot.pixel(self.x + vx, self.y + BAR + vy)
                for vy in range(rows[0], rows[1], STEP) for vx in range(0, VIEW_W, STEP)]

    @staticmethod
    def changed(a, b):
        """Share of the samples that differ clearly between two views."""
        differ = sum(1 for p, q in zip(a, b) if max(abs(p[i] - q[i]) for i in range(3)) > 40)
        return differ / float(len(a))

    def settled(self):
        """Waits until two views in a row are nearly the same (easing and follow camera have
        come to rest; the idle figure still breathes a little); returns the last view."""
        last = None
        deadline = time.time() + 30
        while time.time() < deadline:
            time.sleep(0.5)
            now = self.view(vxe2e.screenshot())
            if last is not None and self.changed(last, now) < 0.01:
                return now
            last = now
        return last

    def hold_until(self, app, key, condition, timeout=20.0):
        """Holds `key` until condition(view) holds or the time is up; returns the last view."""
        vxe2e.xdotool("windowfocus", "--sync", app.window, check=False)
        vxe2e.xdotool("keydown", key)
        try:
            deadline = time.time() + timeout
            while True:
                now = self.view(vxe2e.screenshot())
                if condition(now) or time.time() > deadline:
                    return now
        finally:
            vxe2e.xdotool("keyup", key)

    def bars_shown(self):
        """True when the top tenth of the view is black: the cinema bars of flying. (Its left
        half holds the "Edit Mode" banner's text while flying: the right half is looked at.)"""
        shot = vxe2e.screenshot()
        top = [shot.pixel(self.x + vx, self.y + BAR + vy)
               for vy in range(4, int(VIEW_H * 0.09), STEP) for vx in range(VIEW_W // 2, VIEW_W, STEP)]
        return all(max(p) < 12 for p in top)

    def test_up_runs_the_character_and_the_camera_follows(self):
        app = self.start("demo.tr4")
        before = self.settled()
        self.assertFalse(self.bars_shown(), "walking shows no cinema bars")
        after = self.hold_until(app, "Up", lambda v: self.changed(before, v) > 0.2)
        self.assertGreater(self.changed(before, after), 0.2, "running moves the view along")
        rested = self.settled()
        self.assertGreater(self.changed(before, rested), 0.2, "the character stays where it ran to")
        app.key("Escape")
        self.assertEqual(app.wait_exit(5.0), 0, app.errors())

    def test_c_hands_the_view_to_the_free_camera_and_back(self):
        app = self.start("demo.tr4")
        self.settled()
        app.key("c")
        flying = self.settled()
        # Flying, the arrows steer nothing: the view stays put.
        still = self.hold_until(app, "Up", lambda v: self.changed(flying, v) > 0.2, timeout=4.0)
        self.assertLess(self.changed(flying, still), 0.05, "Up does nothing while flying")
        # C again: walking, and the follow camera swings back behind the character.
        app.key("c")
        walking = self.settled()
        self.assertGreater(self.changed(flying, walking), 0.1, "the follow camera takes the view again")
        after = self.hold_until(app, "Up", lambda v: self.changed(walking, v) > 0.2)
        self.assertGreater(self.changed(walking, after), 0.2, "Up runs again")
        app.key("Escape")
        self.assertEqual(app.wait_exit(5.0), 0, app.errors())

    def test_tab_switches_to_flying_with_cinema_bars_and_back(self):
        app = self.start("demo.tr4")
        self.settled()
        self.assertFalse(self.bars_shown())
        app.key("Tab")
        deadline = time.time() + 20
        while not self.bars_shown() and time.time() < deadline:
            time.sleep(0.3)
        self.assertTrue(self.bars_shown(), "flying shows the cinema bars")
        flying = self.settled()
        still = self.hold_until(app, "Up", lambda v: self.changed(flying, v) > 0.2, timeout=4.0)
        self.assertLess(self.changed(flying, still), 0.05, "Up does nothing while flying")
        app.key("Tab")
        deadline = time.time() + 20
        while self.bars_shown() and time.time() < deadline:
            time.sleep(0.3)
        self.assertFalse(self.bars_shown(), "walking again: the bars are gone")
        walking = self.settled()
        after = self.hold_until(app, "Up", lambda v: self.changed(walking, v) > 0.2)
        self.assertGreater(self.changed(walking, after), 0.2, "Up runs the character again")
        app.key("Escape")
        self.assertEqual(app.wait_exit(5.0), 0, app.errors())


if __name__ == "__main__":
    unittest.main(verbosity=2)
