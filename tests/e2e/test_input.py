"""Flying the free camera with real X input: W and S move it, E raises it and Home brings it
back, the mouse wheel steps it, a left-button drag turns it; a level named on the command line is the one that loads; and full
screen comes back on a screen exactly as wide as the window."""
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
STEP = 2  # look at every second pixel of every second row: plenty for areas and centroids

LIT = lambda p: max(p) > 24  # noqa: E731  anything but the black of an empty view
Lit = collections.namedtuple("Lit", "area x y")  # lit samples and their mean, in view pixels
MIDDLE = (int(VIEW_W * 0.2), int(VIEW_W * 0.8))  # the view between the side lists' columns
WHOLE = (0, VIEW_W)


def demo_folder():
    folder = tempfile.mkdtemp(prefix="vx-e2e-input-")
    subprocess.run([os.path.join(vxe2e.BUILD_DIR, "levelgen"), "demo", folder], check=True,
                   capture_output=True, timeout=120)
    # The same level without its character: no follow camera moves the view into the hall, so
    # the free camera starts outside, looking at the rooms.
    subprocess.run([os.path.join(vxe2e.BUILD_DIR, "levelgen"), "write", "phd", os.path.join(folder, "still.phd"),
                    "--demo", "--no-items"], check=True, capture_output=True, timeout=120)
    return folder


class InputTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = demo_folder()

    def start(self, level):
        app = vxe2e.App([os.path.join(self.folder, level)], cwd=tempfile.mkdtemp(prefix="vx-e2e-input-run-"))
        self.addCleanup(app.close)
        app.wait_for_window()
        self.x, self.y, _, _ = app.geometry()
        return app

    def lit(self, shot, columns=MIDDLE):
        """Lit samples of the 3D view above the status line, and where they lie on average; by
        default of its middle three fifths, as the side lists' thumbnails in the outer fifths turn
        for ever and change the lit area by about a hundredth from one picture to the next."""
        count, sum_x, sum_y = 0, 0, 0
        for vy in range(0, int(VIEW_H * 0.85), STEP):
            for vx in range(columns[0], columns[1], STEP):
                if LIT(shot.pixel(self.x + vx, self.y + BAR + vy)):
                    count += 1
                    sum_x += vx
                    sum_y += vy
        return Lit(count, sum_x / max(count, 1), sum_y / max(count, 1))

    def settled(self, app, columns=MIDDLE):
        """Waits until three screenshots in a row show the same lit area in the middle three
        fifths (the easing has ended: the tail of an easing can change the area by less than the
        tolerance between two shots on a busy machine); returns the Lit of `columns`."""
        last, still = None, 0
        deadline = time.time() + 20
        while time.time() < deadline:
            time.sleep(0.6)
            shot = vxe2e.screenshot()
            now = self.lit(shot)
            still = still + 1 if last and abs(now.area - last.area) <= last.area * 0.002 else 0
            if still == 2:
                break
            last = now
        return self.lit(shot, columns)

    def hold_until(self, app, key, condition, timeout=15.0):
        """Holds `key` down until condition(Lit) holds; returns the last one."""
        vxe2e.xdotool("windowfocus", "--sync", app.window, check=False)
        vxe2e.xdotool("keydown", key)
        try:
            deadline = time.time() + timeout
            while True:
                now = self.lit(vxe2e.screenshot())
                if condition(now) or time.time() > deadline:
                    return now
        finally:
            vxe2e.xdotool("keyup", key)

    def free_camera(self, app, columns=MIDDLE):
        # After a load the character has control; C hands it back to the free camera, so that a
        # follow camera can never hold the view still.
        time.sleep(1.5)
        app.key("c")
        return self.settled(app, columns)

    def test_w_and_s_move_forward_and_back_and_the_wheel_steps(self):
        # The first-generation demo has no sky: the rooms float in black in front of the camera,
        # and the nearer the camera comes, the more of the view they cover.
        app = self.start("still.phd")
        area = self.free_camera(app).area
        self.assertGreater(area, 20000, "the level is in view")

        forward = self.hold_until(app, "w", lambda m: m.area > area * 1.04).area
        self.assertGreater(forward, area * 1.04, "W brings the rooms nearer")
        nearer = self.settled(app).area

        back = self.hold_until(app, "s", lambda m: m.area < area * 0.96).area
        self.assertLess(back, area * 0.96, "S takes the camera back past its start")
        farther = self.settled(app).area
        self.assertLess(farther, nearer)

        # One notch toward the user in the middle of the window is a step of 2000 back; at the
        # left edge the wheel scrolls a list and leaves the camera where it is.
        vxe2e.xdotool("mousemove", "--sync", str(self.x + 100), str(self.y + BAR + 360))
        vxe2e.xdotool("click", "5")
        edge = self.settled(app).area
        self.assertLess(abs(edge - farther), farther * 0.01, "the wheel at the left fifth does not move the camera")
        vxe2e.xdotool("mousemove", "--sync", str(self.x + 640), str(self.y + BAR + 360))
        vxe2e.xdotool("click", "5")
        stepped = self.settled(app).area
        self.assertLess(stepped, farther * 0.9, "the wheel toward the user steps back")
        vxe2e.xdotool("click", "4")
        returned = self.settled(app).area
        self.assertGreater(returned, stepped * 1.1, "away from the user steps forward again")
        app.key("Escape")
        self.assertEqual(app.wait_exit(5.0), 0, app.errors())

    def test_e_raises_the_view_and_home_brings_it_back(self):
        app = self.start("still.phd")
        start = self.free_camera(app)
        # y grows downwards in the picture: a camera that rises sees the rooms sink.
        raised = self.hold_until(app, "e", lambda m: m.y > start.y + 40)
        self.assertGreater(raised.y, start.y + 40, "E raises the view")
        self.assertGreater(self.settled(app).y, start.y + 40)
        # Without a character, Home goes back to where the camera stood as the level came in,
        # which is where C left it.
        app.key("Home")
        home = self.settled(app)
        self.assertLess(abs(home.y - start.y), 4, "Home brings the view back down")
        self.assertLess(abs(home.area - start.area), start.area * 0.01)
        app.key("Escape")
        self.assertEqual(app.wait_exit(5.0), 0, app.errors())

    def test_left_drag_to_the_right_turns_the_view_right(self):
        app = self.start("still.phd")
        # The centre of the whole view: the rooms slide across the middle fifths' edges.
        centre = self.free_camera(app, WHOLE).x
        # 45 pixels right: the target yaw grows by 15 degrees, the view turns right and the
        # rooms slide toward the left of the picture (about 170 pixels at a 90-degree view).
        app.drag(self.x + 640, self.y + BAR + 360, self.x + 685, self.y + BAR + 360)
        turned = self.settled(app, WHOLE).x
        self.assertLess(turned, centre - 60, "the rooms moved left")
        # And back by the same drag to the left.
        app.drag(self.x + 685, self.y + BAR + 360, self.x + 640, self.y + BAR + 360)
        back = self.settled(app, WHOLE).x
        self.assertLess(abs(back - centre), 15, "the same drag back restores the view")
        app.key("Escape")
        self.assertEqual(app.wait_exit(5.0), 0, app.errors())

    def test_level_on_the_command_line_is_loaded(self):
        # The fifth-generation demo: sky and rooms cover the whole view once it is in.
        app = self.start("demo.trc")
        deadline = time.time() + 30
        while True:
            area = self.lit(vxe2e.screenshot(), WHOLE).area
            if area > 0.9 * (VIEW_W // STEP) * (int(VIEW_H * 0.85) // STEP) or time.time() > deadline:
                break
            time.sleep(0.5)
        self.assertGreater(area, 0.9 * (VIEW_W // STEP) * (int(VIEW_H * 0.85) // STEP), "demo.trc fills the view")
        app.key("Escape")
        self.assertEqual(app.wait_exit(5.0), 0, app.errors())

        # A path that names nothing leaves the view empty but for the hint across its middle
        # (rows 0.38 to 0.6 of the view) and the status line.
        self.start("no-such-level.trc")
        time.sleep(3)
        shot = vxe2e.screenshot()
        empty = sum(1 for vy in range(0, int(VIEW_H * 0.85), STEP) if not 0.36 * VIEW_H < vy < 0.62 * VIEW_H
                    for vx in range(0, VIEW_W, STEP) if LIT(shot.pixel(self.x + vx, self.y + BAR + vy)))
        self.assertLess(empty, 2000)


class NarrowScreenTest(unittest.TestCase):
    """Full screen on a screen exactly 1280 pixels wide, on a display of its own."""

    def setUp(self):
        read_end, write_end = os.pipe()
        self.server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24",
                                        "-nolisten", "tcp"], pass_fds=(write_end,), stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as displays:
            number = displays.readline().strip()
        self.addCleanup(self.server.wait)
        self.addCleanup(self.server.terminate)
        previous = os.environ.get("DISPLAY")
        os.environ["DISPLAY"] = ":" + number
        self.addCleanup(lambda: os.environ.__setitem__("DISPLAY", previous) if previous
                        else os.environ.pop("DISPLAY", None))

    def test_alt_enter_comes_back_although_full_screen_is_1280_wide(self):
        app = vxe2e.App(["no-such-level.tr4"])
        self.addCleanup(app.close)
        app.wait_for_window()
        x, y, _, _ = app.geometry()
        app.key("alt+Return")
        app.wait_geometry(lambda g: g == (0, 0, 1280, 1024))
        # Keys are polled once per frame: a second chord inside the same few frames as the first
        # would merge with it, which no person manages; give the loop a moment.
        time.sleep(0.5)
        app.key("alt+Return")
        app.wait_geometry(lambda g: g == (x, y, 1280, 745))
        app.key("Escape")
        self.assertEqual(app.wait_exit(5.0), 0, app.errors())


if __name__ == "__main__":
    unittest.main(verbosity=2)
