"""Post-processing in the real window: N (ambient occlusion) and B (bloom) change the picture of
every demo level and show their status messages; a double click in the view shows the SSAO
panel, a click on one of its sliders changes the picture, and a second double click hides it."""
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
STEP = 4
LEVEL_EXTENSIONS = (".phd", ".tub", ".tr2", ".tr4", ".trc")

WHITE = lambda p: min(p) > 200  # noqa: E731  the status line is drawn in white
PANEL = lambda p: all(abs(c - 0x36) <= 2 for c in p)  # noqa: E731  the panel's near-black
# The panel in client pixels: left 8, top 32, 273 x 105; the aomul scroll bar at left 8, top 56
# of the panel, 249 x 16.
PANEL_RECT = (8, 32, 273, 105)
AOMUL_LEFT_END = (8 + 8 + 3, 32 + 56 + 8)


class PostTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="vx-e2e-post-")
        # The demo level of each generation without its character: nothing moves the view, so it
        # comes to rest between the keys (a walking character's idle pose never rests).
        for name, fmt in [("demo.phd", "phd"), ("demo.tub", "tub"), ("demo.tr2", "tr2"), ("demo_tr3.tr2", "tr3_34"),
                          ("demo.tr4", "tr4"), ("demo.trc", "trc")]:
            subprocess.run([os.path.join(vxe2e.BUILD_DIR, "levelgen"), "write", fmt, os.path.join(cls.folder, name),
                            "--demo", "--no-items"], check=True, capture_output=True, timeout=120)
        cls.levels = sorted(f for f in os.listdir(cls.folder) if f.lower().endswith(LEVEL_EXTENSIONS))

    def start(self, level):
        # Its own config folder: the panels' ini file goes there.
        run_dir = tempfile.mkdtemp(prefix="vx-e2e-post-run-")
        app = vxe2e.App([os.path.join(self.folder, level)], cwd=run_dir,
                        env={"XDG_CONFIG_HOME": os.path.join(run_dir, "config")})
        self.addCleanup(app.close)
        app.wait_for_window()
        self.app = app
        self.x, self.y, _, _ = app.geometry()
        return app

    def view_samples(self, shot):
        """The 3D view above the status line, every STEP-th pixel (the status line is below 0.85)."""
        return [shot.pixel(self.x + vx, self.y + BAR + vy)
                for vy in range(0, int(VIEW_H * 0.85), STEP) for vx in range(0, VIEW_W, STEP)]

    def new_text(self, shot, before):
        """Pixels of the status line's band that turned white since `before` (a sky with white
        clouds may lie behind the line, so the band is compared, not counted)."""
        x0, y0 = self.x, self.y + BAR + int(0.9 * VIEW_H)
        x1, y1 = x0 + VIEW_W // 2, self.y + BAR + int(0.945 * VIEW_H)
        return sum(1 for y in range(y0, y1) for x in range(x0, x1)
                   if WHITE(shot.pixel(x, y)) and not WHITE(before.pixel(x, y)))

    def panel_pixels(self, shot):
        left, top, w, h = PANEL_RECT
        return shot.count(self.x + left, self.y + top, self.x + left + w, self.y + top + h, PANEL)

    def fail_with_screen(self, what):
        vxe2e.screenshot(os.path.join(self.app.cwd, "failed.png"))
        self.fail("%s (screen in %s)" % (what, self.app.cwd))

    def wait_for(self, condition, timeout, what):
        deadline = time.time() + timeout
        while True:
            shot = vxe2e.screenshot()
            if condition(shot):
                return shot
            if time.time() > deadline:
                self.fail_with_screen("%s within %.0f s" % (what, timeout))
            time.sleep(0.2)

    def settled(self):
        """Waits until the view stops changing (loading line gone, camera eased, help faded);
        returns the last screenshot and its view samples."""
        last = None
        deadline = time.time() + 60
        while time.time() < deadline:
            time.sleep(0.5)
            shot = vxe2e.screenshot()
            now = self.view_samples(shot)
            if last is not None and self.changed(now, last) == 0:
                return shot, now
            last = now
        self.fail_with_screen("the view did not come to rest")

    @staticmethod
    def changed(a, b, by=12):
        return sum(1 for p, q in zip(a, b) if max(abs(p[i] - q[i]) for i in range(3)) > by)

    def toggle(self, key, before, what):
        """Presses the key once the view is at rest; a status message slides in and the view
        changes. Returns the new view samples."""
        shot, _ = self.settled()
        self.app.key(key)
        self.wait_for(lambda s: self.new_text(s, shot) > 100, 15, "a status message after %s" % key)
        after = self.wait_for(lambda s: self.changed(self.view_samples(s), before) > 200, 15,
                              "%s changing the picture" % what)
        return self.view_samples(after)

    def test_n_and_b_change_the_picture_of_every_demo_level(self):
        self.assertGreaterEqual(len(self.levels), 5, self.levels)
        for level in self.levels:
            with self.subTest(level=level):
                app = self.start(level)
                _, plain = self.settled()
                self.assertGreater(sum(1 for p in plain if max(p) > 24), 2000, "%s shows something" % level)
                ssao = self.toggle("n", plain, "SSAO")
                # Ambient occlusion only darkens.
                brighter = sum(1 for p, q in zip(ssao, plain) if sum(p) > sum(q) + 24)
                self.assertLess(brighter, 50, level)
                both = self.toggle("b", ssao, "bloom")
                # Bloom brightens: far more samples gain light than lose it.
                gained = sum(1 for p, q in zip(both, ssao) if sum(p) > sum(q) + 24)
                lost = sum(1 for p, q in zip(both, ssao) if sum(p) + 24 < sum(q))
                self.assertGreater(gained, 5 * lost + 100, level)
                # Both off again ("SSAO off", "Bloom off"): back to the plain picture.
                self.toggle("n", both, "SSAO off")
                self.app.key("b")
                self.wait_for(lambda s: self.changed(self.view_samples(s), plain, 6) < 20, 20,
                              "the plain picture with both passes off")
                app.close()

    def test_double_click_shows_the_panel_and_its_slider_drives_the_ssao(self):
        level = "demo.tr4" if "demo.tr4" in self.levels else self.levels[0]
        self.start(level)
        self.settled()
        self.assertLess(self.panel_pixels(vxe2e.screenshot()), 200)
        self.app.key("n")

        centre = (self.x + VIEW_W // 2, self.y + BAR + VIEW_H // 2)
        vxe2e.xdotool("mousemove", "--sync", str(centre[0]), str(centre[1]))
        vxe2e.xdotool("click", "--repeat", "2", "--delay", "60", "1")
        left, top, w, h = PANEL_RECT
        self.wait_for(lambda s: self.panel_pixels(s) > 0.5 * w * h, 15, "the SSAO panel after a double click")
        _, with_panel = self.settled()

        # A double click on the aomul bar's left end: a negative strength turns the darkened edges
        # bright. The clicks are the panel's, so the view does not take them for a double click
        # that hides the panel.
        vxe2e.xdotool("mousemove", "--sync", str(self.x + AOMUL_LEFT_END[0]), str(self.y + AOMUL_LEFT_END[1]))
        vxe2e.xdotool("click", "--repeat", "2", "--delay", "60", "1")
        self.wait_for(lambda s: self.changed(self.view_samples(s), with_panel) > 50, 15,
                      "the picture after moving the aomul slider")
        self.settled()
        self.assertGreater(self.panel_pixels(vxe2e.screenshot()), 0.5 * w * h)

        vxe2e.xdotool("mousemove", "--sync", str(centre[0]), str(centre[1]))
        vxe2e.xdotool("click", "--repeat", "2", "--delay", "60", "1")
        self.wait_for(lambda s: self.panel_pixels(s) < 200, 15, "the panel gone after a second double click")


if __name__ == "__main__":
    unittest.main()
