"""Text on the real window: the status line after a resolution key, and the profiler overlay
(F2) with its labels, reference lines and a marker click that plots a section's history."""
import os
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import vxe2e  # noqa: E402

BAR = 25              # title bar rows above the 3D view
VIEW_W, VIEW_H = 1280, 720

WHITE_TEXT = lambda p: min(p) > 120  # noqa: E731  the status line is drawn in white
LIGHT_GREY = lambda p: all(abs(c - 191) < 24 for c in p)  # noqa: E731  reference lines and labels
DARK_GREY = lambda p: all(40 < c < 100 for c in p)  # noqa: E731  unselected section labels
RED = lambda p: p[0] > 180 and p[1] < 110 and p[2] < 110  # noqa: E731  section 0's hue


class TextTest(unittest.TestCase):
    def setUp(self):
        # A one-room level without a character (so no follow camera takes the view): it leaves
        # the left and bottom of the view black. (The refusal of a missing level is wider than
        # the view and never slides out completely.)
        folder = tempfile.mkdtemp(prefix="vx-e2e-text-")
        level = os.path.join(folder, "tiny.tr4")
        subprocess.run([os.path.join(vxe2e.BUILD_DIR, "levelgen"), "write", "tr4", level, "--tiny", "--no-items"],
                       check=True, capture_output=True, timeout=60)
        self.app = vxe2e.App([level], cwd=folder)
        self.addCleanup(self.app.close)
        self.app.wait_for_window()
        self.x, self.y, _, _ = self.app.geometry()

    def view(self, fx, fy):
        """Screen pixel of a point in text space (fractions of the 3D view below the bar)."""
        return self.x + int(fx * VIEW_W), self.y + BAR + int(fy * VIEW_H)

    def count(self, shot, fx0, fy0, fx1, fy1, predicate):
        x0, y0 = self.view(fx0, fy0)
        x1, y1 = self.view(fx1, fy1)
        return shot.count(x0, y0, x1, y1, predicate)

    def status_band(self, shot):
        # The status line sits at the foot of the view, one line of size 65 (0.055 of a 16:9
        # view) above the bottom margin, or above the loading line while that shows.
        return self.count(shot, 0.0, 0.88, 0.5, 1.0, WHITE_TEXT)

    def wait_for(self, condition, timeout, what):
        deadline = time.time() + timeout
        while True:
            shot = vxe2e.screenshot()
            if condition(shot):
                return shot
            if time.time() > deadline:
                vxe2e.screenshot(os.path.join(self.app.cwd, "failed.png"))
                self.fail("%s within %.0f s (screen in %s)" % (what, timeout, self.app.cwd))
            time.sleep(0.2)

    def quiet(self):
        """Waits until the load's lines have shown and slid out and the help panel has faded. The
        band is empty too before the load's summary comes, on a busy machine for a while."""
        self.wait_for(lambda s: self.status_band(s) > 0, 60, "the load's summary in the status line")
        return self.wait_for(lambda s: self.status_band(s) == 0, 60, "status line empty")

    def test_resolution_key_slides_a_message_into_the_status_line(self):
        before = self.quiet()
        self.app.key("period")
        self.assertEqual(self.status_band(before), 0)

        # "Render resolution 800 600" fades in at x = 0.0125 and stays for about two seconds;
        # it never reaches past x 0.6.
        after = self.wait_for(lambda s: self.status_band(s) > 300, 15, "status text after '.'")
        past = self.count(after, 0.75, 0.88, 1.0, 1.0, WHITE_TEXT)
        if past:
            subprocess.run(["convert", "ppm:-", os.path.join(self.app.cwd, "failed.png")], input=after.ppm(),
                           timeout=30, check=True)
        self.assertEqual(past, 0, "white past x 0.75 (screen in %s)" % self.app.cwd)
        # It is a line of text, not a block: the band's rows are far from all lit.
        self.assertLess(self.status_band(after), 0.5 * 0.5 * VIEW_W * 0.12 * VIEW_H)

    def test_f2_shows_reference_lines_and_section_labels(self):
        before = self.quiet()
        # The room may show a few grey texels up there while the camera eases in; the labels add
        # hundreds.
        labels_before = self.count(before, 0.0, 0.012, 0.3, 0.08, DARK_GREY)
        self.app.key("F2")

        def base_line(shot):
            # The base line at y = 0.95 spans x 0.02 to 0.98 in light grey.
            _, row = self.view(0, 0.95)
            x0, _ = self.view(0.03, 0)
            x1, _ = self.view(0.97, 0)
            lit = sum(1 for x in range(x0, x1, 4) if any(LIGHT_GREY(shot.pixel(x, y)) for y in (row - 1, row, row + 1)))
            return lit > 0.9 * (x1 - x0) / 4

        after = self.wait_for(base_line, 15, "overlay base line after F2")
        # Section labels ("GameLoop", "RenderLevel", ...) in grey at the top left.
        self.assertGreater(self.count(after, 0.0, 0.012, 0.3, 0.08, DARK_GREY), labels_before + 200)
        # "60fps" and the other reference labels at x = 0.95.
        self.assertGreater(self.count(after, 0.95, 0.0, 1.0, 0.94, LIGHT_GREY), 30)

        # F2 again hides it.
        self.app.key("F2")
        self.wait_for(lambda s: not base_line(s), 15, "overlay gone after a second F2")

    def test_click_on_the_first_marker_plots_its_history(self):
        self.quiet()
        self.app.key("F2")
        time.sleep(1.0)
        plot = lambda s: self.count(s, 0.05, 0.2, 0.95, 0.96, RED)  # noqa: E731
        self.assertEqual(plot(vxe2e.screenshot()), 0)
        # The first row's marker spans x 0.02 to 0.04 and y 0.016 to 0.034 of the view; the
        # first section registered ("GameLoop") has hue 0.
        self.app.click(*self.view(0.024, 0.025))
        self.wait_for(lambda s: plot(s) > 200, 15, "the first section's history plotted")


class PunctuationTest(unittest.TestCase):
    """A status message with , ! ' and | shows them: the refusal of a path that holds them is
    wider than the same refusal without them by their glyphs (a font without them drew the first
    exactly as the second)."""

    def status_extent(self, path):
        config = tempfile.mkdtemp(prefix="vx-e2e-text-config-")
        app = vxe2e.App([path], env={"XDG_CONFIG_HOME": config})
        self.addCleanup(app.close)
        app.wait_for_window()
        x, y, w, h = app.geometry()

        def extent(shot):
            # The rightmost white pixel of the foot of the view, where the refusal shows (the
            # empty view's hint is higher up).
            right = -1
            for py in range(y + BAR + int(0.9 * (h - BAR)), y + h - 1, 2):
                for px in range(x + w - 1, x + right, -1):
                    if WHITE_TEXT(shot.pixel(px, py)):
                        right = max(right, px - x)
                        break
            return right

        # The refusal fades in: its extent holds still once it is whole.
        last, deadline = None, time.time() + 30
        while time.time() < deadline:
            now = extent(vxe2e.screenshot())
            if now > 0 and now == last:
                app.close()
                return now
            last = now
            time.sleep(0.3)
        vxe2e.screenshot(os.path.join(app.cwd, "failed.png"))
        self.fail("no steady refusal at the foot for %r (screen in %s)" % (path, app.cwd))

    def test_comma_exclamation_apostrophe_and_bar_show(self):
        # "Cannot open ,!'|y: No such file or directory" against "Cannot open y: ...": the
        # archive part ",!'" is missing, and the member "y" with it.
        with_them = self.status_extent(",!'|y")
        without = self.status_extent("y")
        self.assertGreater(with_them - without, 40, "four glyphs at size 65 add more than 40 pixels")

if __name__ == "__main__":
    unittest.main(verbosity=2)
