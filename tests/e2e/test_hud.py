"""The HUD in the real window, pictures from the archive the build wrote: the loading emblem turns
in the lower right corner while the large levelgen level loads; in free-camera mode the help panel
shows, lights its left button while the button is held and slides out with F5; --version names
the archive, or says that the pictures were not found."""
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import vxe2e  # noqa: E402

BAR = 25  # title bar rows above the 3D view
VIEW_W, VIEW_H = 1280, 720


def emblem_colour(p):
    """The spiral's orange at half opacity over the black of a view that is still loading."""
    return p[0] > 60 and p[0] > p[1] + 15 and p[0] > p[2] + 40


def view_box(ndc_x0, ndc_y0, ndc_x1, ndc_y1):
    """View pixels (x0, y0, x1, y1) of a box given in device coordinates (y up)."""
    return (int((ndc_x0 + 1) / 2 * VIEW_W), int((1 - ndc_y1) / 2 * VIEW_H),
            int((ndc_x1 + 1) / 2 * VIEW_W), int((1 - ndc_y0) / 2 * VIEW_H))


# The emblem is centred at (0.82, -0.82); the spiral, the larger picture, spans 0.15 each way.
EMBLEM = view_box(0.82 - 0.17, -0.82 - 0.17, 0.82 + 0.17, -0.82 + 0.17)
# The help panel spans 0.55 +- 0.125 by -0.85 +- 0.1; its 256 x 128 pictures map onto it.
PANEL = view_box(0.425, -0.95, 0.675, -0.75)


def panel_point(px, py):
    """View pixel of a pixel of the panel pictures (row 0 at the top)."""
    x0, y0, x1, y1 = PANEL
    return x0 + px * (x1 - x0) / 256.0, y0 + py * (y1 - y0) / 128.0


# The left button of the mouse in the panel pictures (hudgen's layout), a little inside its edge.
BUTTON = tuple(int(v) for v in panel_point(33, 26) + panel_point(48, 53))


class ScreenRecorder:
    """The whole screen at a quarter of its size, every frame kept, recorded by ffmpeg's x11grab
    while the program starts: a load is over long before a screenshot could be taken."""

    SCALE = 4

    def __init__(self):
        out = subprocess.run(["xdpyinfo"], capture_output=True, text=True, check=True).stdout
        size = next(line.split()[1] for line in out.splitlines() if "dimensions:" in line)
        width, height = (int(v) for v in size.split("x"))
        self.w, self.h = width // self.SCALE, height // self.SCALE
        self.frames = []
        self.proc = subprocess.Popen(
            ["ffmpeg", "-loglevel", "error", "-f", "x11grab", "-framerate", "15", "-video_size", size,
             "-i", os.environ["DISPLAY"], "-vf", "scale=%d:%d:flags=area" % (self.w, self.h),
             "-f", "rawvideo", "-pix_fmt", "rgb24", "pipe:"], stdout=subprocess.PIPE, stdin=subprocess.DEVNULL)
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        size = self.w * self.h * 3
        while True:
            data = self.proc.stdout.read(size)
            if len(data) < size:
                return
            self.frames.append(data)

    def wait_first_frame(self, timeout=30.0):
        deadline = time.time() + timeout
        while not self.frames and time.time() < deadline:
            time.sleep(0.05)
        if not self.frames:
            raise AssertionError("ffmpeg recorded nothing")

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
        self.proc.wait()
        self.reader.join()
        self.proc.stdout.close()

    def pixels(self, frame, box):
        """(x, y) of the samples of screen box (x0, y0, x1, y1) and their colours."""
        x0, y0, x1, y1 = (v // self.SCALE for v in box)
        for y in range(max(y0, 0), min(y1, self.h)):
            row = y * self.w * 3
            for x in range(max(x0, 0), min(x1, self.w)):
                i = row + x * 3
                yield (x, y), (frame[i], frame[i + 1], frame[i + 2])


class HudTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="vx-e2e-hud-")
        levelgen = os.path.join(vxe2e.BUILD_DIR, "levelgen")
        subprocess.run([levelgen, "demo", cls.folder], check=True, capture_output=True, timeout=120)
        subprocess.run([levelgen, "write", "tr4", os.path.join(cls.folder, "large.tr4"), "--large"],
                       check=True, capture_output=True, timeout=120)

    def start(self, level):
        app = vxe2e.App([os.path.join(self.folder, level)], cwd=tempfile.mkdtemp(prefix="vx-e2e-hud-run-"))
        self.addCleanup(app.close)
        app.wait_for_window()
        self.x, self.y, _, _ = app.geometry()
        return app

    def screen_box(self, box):
        x0, y0, x1, y1 = box
        return (self.x + x0, self.y + BAR + y0, self.x + x1, self.y + BAR + y1)

    def test_the_emblem_turns_in_the_lower_right_corner_during_a_load(self):
        recorder = ScreenRecorder()
        self.addCleanup(recorder.stop)
        recorder.wait_first_frame()
        app = self.start("large.tr4")
        # The emblem is freed once the level's pages are in; a busy machine takes longer.
        box = self.screen_box(EMBLEM)
        x0, y0, x1, y1 = box
        deadline = time.time() + 60
        while True:
            time.sleep(0.5)
            final = vxe2e.screenshot()
            if final.count(x0, y0, x1, y1, emblem_colour) < 40 or time.time() > deadline:
                break
        recorder.stop()

        shown = []
        for frame in recorder.frames:
            mask = {xy for xy, p in recorder.pixels(frame, box) if emblem_colour(p)}
            if len(mask) >= 20:
                shown.append(mask)
        self.assertGreaterEqual(len(shown), 2, "the emblem shows in the corner in more than one frame of the load")

        # Centred where it belongs.
        cx = sum(x for m in shown for x, _ in m) / sum(len(m) for m in shown) * ScreenRecorder.SCALE
        cy = sum(y for m in shown for _, y in m) / sum(len(m) for m in shown) * ScreenRecorder.SCALE
        ex, ey = self.x + (EMBLEM[0] + EMBLEM[2]) / 2, self.y + BAR + (EMBLEM[1] + EMBLEM[3]) / 2
        self.assertLess(abs(cx - ex), 24, "emblem centre x")
        self.assertLess(abs(cy - ey), 24, "emblem centre y")

        # Turning: the spiral's arms lie elsewhere in some later frame. A still emblem gives the
        # same samples in every frame. How far it turns depends on how long the load lasts (2.5
        # degrees a frame): a quick load is over in three or four recorded frames, four frames
        # of the program apart, and the samples of two of them may differ by only a tenth.
        moved = max(len(a ^ b) / max(len(a), len(b)) for a in shown for b in shown)
        self.assertGreater(moved, 0.05, "the spiral turns")

        # Gone once the level is in.
        left = final.count(x0, y0, x1, y1, emblem_colour)
        self.assertLess(left, 40, "the emblem is freed when the pages are in")
        app.key("Escape")
        self.assertEqual(app.wait_exit(5.0), 0, app.errors())

    def panel_pixels(self, shot):
        x0, y0, x1, y1 = self.screen_box(PANEL)
        # The panel's blue-grey, the button's grey and the keys; black is the empty view.
        return shot.count(x0, y0, x1, y1, lambda p: p[2] > 60 and p[2] >= p[0] + 10)

    def button_lit(self, shot):
        x0, y0, x1, y1 = self.screen_box(BUTTON)
        lit = shot.count(x0, y0, x1, y1, lambda p: p[0] > 230 and p[1] > 200)
        return lit / float((x1 - x0) * (y1 - y0))

    def wait_for(self, measure, condition, timeout=20.0):
        deadline = time.time() + timeout
        while True:
            shot = vxe2e.screenshot()
            value = measure(shot)
            if condition(value) or time.time() > deadline:
                return value, shot

    def test_help_panel_lights_the_left_button_and_slides_out_with_f5(self):
        app = self.start("demo.phd")
        # After a load the character has control (no panel in walk mode); C hands it to the free
        # camera. The panel starts sliding out at start-up: F5 brings it back.
        time.sleep(1.5)
        app.key("c")
        app.key("F5")
        area, shot = self.wait_for(self.panel_pixels, lambda a: a > 3000)
        self.assertGreater(area, 3000, "the help panel shows in the lower right")
        self.assertLess(self.button_lit(shot), 0.2, "the left button is not lit before it is pressed")

        # The pointer follows the mouse: hold the button down over the top right of the view.
        mx, my = self.x + 1200, self.y + BAR + 80
        pointer = lambda shot: shot.count(mx, my, mx + 36, my + 40, lambda p: p == (255, 255, 255))  # noqa: E731
        vxe2e.xdotool("mousemove", "--sync", str(mx), str(my))
        vxe2e.xdotool("mousedown", "1")
        try:
            lit, shot = self.wait_for(self.button_lit, lambda v: v > 0.8)
        finally:
            vxe2e.xdotool("mouseup", "1")
        self.assertGreater(lit, 0.8, "the left button lights while it is held")
        self.assertGreater(pointer(shot), 3, "the pointer triangle hangs below the mouse")

        unlit, _ = self.wait_for(self.button_lit, lambda v: v < 0.2)
        self.assertLess(unlit, 0.2, "released, the button goes dark again")

        app.key("F5")
        # The panel leaves the view first; the pointer goes once the panel is nine tenths down.
        (area, pointer_left), _ = self.wait_for(lambda shot: (self.panel_pixels(shot), pointer(shot)),
                                                lambda v: v[0] < 50 and v[1] == 0)
        self.assertLess(area, 50, "F5 slides the panel out")
        self.assertEqual(pointer_left, 0, "the pointer goes with the panel")
        app.key("Escape")
        self.assertEqual(app.wait_exit(5.0), 0, app.errors())

    def test_version_names_the_archive_or_says_the_pictures_are_missing(self):
        found = vxe2e.run(["--version"], cwd=tempfile.mkdtemp(prefix="vx-e2e-hud-"))
        self.assertIn("pictures: " + os.path.join(os.path.realpath(vxe2e.BUILD_DIR), "Vantolex.zip"), found.stdout)
        # A copy of the program in a folder without the archive (nothing is installed here).
        lonely = tempfile.mkdtemp(prefix="vx-e2e-hud-lonely-")
        shutil.copy(vxe2e.BINARY, lonely)
        out = subprocess.run([os.path.join(lonely, "vantolex"), "--version"], cwd=lonely, capture_output=True,
                             text=True, timeout=60).stdout
        self.assertIn("Vantolex.zip not found", out)


if __name__ == "__main__":
    unittest.main(verbosity=2)
