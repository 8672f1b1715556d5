"""Ctrl+T text and the I window, driven with xdotool and checked on screenshots and, where xclip
is installed, on the clipboard."""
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
# kInspectorLeft, kInspectorTop, kInspectorWidth (the narrowest), and the height a 745-row window
# leaves above the status line.
PANEL = (16, 40, 201, 593)


def yellow(p):  # the top text lines
    return p[0] > 120 and p[1] > 120 and p[2] < 50 and abs(p[0] - p[1]) < 30


def blue(p):  # the rows under them, lightened to read on their dark band
    return p[2] > 200 and p[2] - p[0] > 60 and p[2] - p[1] > 60


def light_grey(p):  # text in the browser's list
    return all(abs(c - 0xC0) < 40 for c in p)


def clipboard_text():
    """The clipboard's text, or None where no tool can read it."""
    import shutil
    import subprocess
    if not shutil.which("xclip"):
        return None
    got = subprocess.run(["xclip", "-selection", "clipboard", "-o"], capture_output=True, timeout=10)
    return got.stdout.decode("utf-8", "replace") if got.returncode == 0 else ""


class InspectorTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="vx-e2e-inspector-")
        subprocess.run([os.path.join(vxe2e.BUILD_DIR, "levelgen"), "demo", cls.folder], check=True,
                       capture_output=True, timeout=120)

    def start(self, level):
        app = vxe2e.App([os.path.join(self.folder, level)], cwd=tempfile.mkdtemp(prefix="vx-e2e-inspector-run-"))
        self.addCleanup(app.close)
        app.wait_for_window()
        self.x, self.y, _, _ = app.geometry()
        # The pointer away from the panel's place, so it neither hovers nor clicks it.
        vxe2e.xdotool("mousemove", str(self.x + 900), str(self.y + 400))
        # Wait for the level: its summary line replaces the loading text.
        return app

    def count_in_view(self, shot, predicate, x0, y0, x1, y1):
        """Pixels matching in a rectangle given in fractions of the view."""
        return shot.count(self.x + int(x0 * VIEW_W), self.y + BAR + int(y0 * VIEW_H),
                          self.x + int(x1 * VIEW_W), self.y + BAR + int(y1 * VIEW_H), predicate)

    def test_ctrl_t_text_while_running(self):
        app = self.start("demo.tr4")
        time.sleep(2)  # the level is in and the character stands
        before = vxe2e.screenshot()
        self.assertEqual(self.count_in_view(before, yellow, 0, 0, 1, 0.06), 0)
        app.key("ctrl+t")
        vxe2e.xdotool("keydown", "Up")
        try:
            time.sleep(1.0)
            shot = vxe2e.screenshot(os.path.join(app.cwd, "readout.png"))
        finally:
            vxe2e.xdotool("keyup", "Up")
        # Yellow on the first two rows of text, blue rows below.
        self.assertGreater(self.count_in_view(shot, yellow, 0, 0, 1, 0.03), 200, app.cwd)
        self.assertGreater(self.count_in_view(shot, yellow, 0, 0.03, 1, 0.055), 100, app.cwd)
        self.assertGreater(self.count_in_view(shot, blue, 0, 0.055, 0.3, 0.2), 100, app.cwd)
        # Nothing runs off the right edge: the rightmost fifteenth of those rows is empty.
        self.assertEqual(self.count_in_view(shot, yellow, 14 / 15.0, 0, 1, 0.055), 0, app.cwd)
        # A second Ctrl+T hides it.
        app.key("ctrl+t")
        self.assertTrue(vxe2e.wait_until(
            lambda: self.count_in_view(vxe2e.screenshot(), yellow, 0, 0, 1, 0.03) == 0, timeout=10))

    def test_i_window_tracks_the_character_and_copies(self):
        app = self.start("demo.tr4")
        time.sleep(2)
        left, top, width, height = PANEL
        wx, wy = self.x + left, self.y + top

        def list_text(shot):
            return shot.count(wx + 8, wy + 48, wx + 193, wy + 300, light_grey)

        self.assertEqual(list_text(vxe2e.screenshot()), 0)
        app.key("i")
        self.assertTrue(vxe2e.wait_until(lambda: list_text(vxe2e.screenshot()) > 500, timeout=10), app.cwd)
        shot = vxe2e.screenshot(os.path.join(app.cwd, "inspector.png"))
        # The window is as wide as its longest line: the list's lines end before its right margin.
        pale = lambda p: all(c > 220 for c in p)
        right = next(px for px in range(wx + width - 10, wx + 600) if not pale(shot.pixel(px, wy + 4)))
        self.assertGreaterEqual(right - wx, width, "never narrower than it was")
        self.assertTrue(pale(shot.pixel(right - 3, wy + height // 2)))  # pale window beside the list
        self.assertEqual(shot.pixel(wx + 100, wy + 560), (0x36, 0x36, 0x36))  # dark list area
        self.assertEqual(shot.count(right - 24, wy + 48, right - 8, wy + 560, light_grey), 0,
                         "no line runs under the list's scroll bar")
        copy = (right - 8 - 10, wy + 38)  # the Copy button, flush right

        # Copy puts heading and rows on the clipboard. The demo's character idles in entry 0.
        app.click(*copy)
        text = clipboard_text()
        if text is not None:
            lines = text.splitlines()
            self.assertEqual(lines[0], "Animation 0", text)
            self.assertTrue(lines[1].startswith("Total Commands "), text)
            self.assertEqual(lines[2], "Frame Start = 0", text)
            self.assertIn("State ID:1", lines, text)

        if text is not None:
            # While running it is in another entry, and the window tracks it ...
            vxe2e.xdotool("keydown", "Up")
            try:
                time.sleep(1.0)
                app.click(*copy)
                self.assertNotEqual(clipboard_text().splitlines()[0], "Animation 0")
                # ... until a click on the slider's left end takes over.
                app.click(wx + 10, wy + 16)
                time.sleep(0.5)
                app.click(*copy)
                self.assertEqual(clipboard_text().splitlines()[0], "Animation 0")
            finally:
                vxe2e.xdotool("keyup", "Up")

        # I again hides the window.
        vxe2e.xdotool("mousemove", str(self.x + 900), str(self.y + 400))
        app.key("i")
        self.assertTrue(vxe2e.wait_until(lambda: list_text(vxe2e.screenshot()) == 0, timeout=10))


if __name__ == "__main__":
    unittest.main()
