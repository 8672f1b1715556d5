"""Post-processing in the real window: N (ambient occlusion) and B (bloom) show their status
messages on every demo level, ambient occlusion only darkens and bloom only brightens; a double
click in the view shows the Post-processing panel with a label and a value beside each of its
five sliders, a slider changes the picture and its value, "Defaults" puts both back, a bloom
with no threshold washes the whole view, and a second double click hides the panel."""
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
# A slider's track and handle, the "Defaults" button (Dear ImGui's dark style over the panel).
SLIDER = lambda p: p[2] > p[0] + 30 and p[2] > 80  # noqa: E731
BUTTON = lambda p: abs(p[0] - 58) <= 12 and abs(p[1] - 92) <= 12 and abs(p[2] - 132) <= 12  # noqa: E731
TEXT = lambda p: min(p) > 150  # noqa: E731  labels and values, white or silver
# The panel's top left corner in client pixels; it is at least this big.
PANEL_LEFT, PANEL_TOP = 8, 32
PANEL_MIN = (300, 150)
SLIDER_NAMES = ("occlusion distance", "strength", "far plane", "bloom threshold", "bloom amount")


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
        self.skip = (0, 0, 0, 0)
        return app

    def view_samples(self, shot):
        """The 3D view above the status line, every STEP-th pixel (the status line is below 0.85),
        but for the panel's box once it is known: the picture, not the panel's widgets."""
        left, top, right, bottom = self.skip
        return [shot.pixel(self.x + vx, self.y + BAR + vy)
                for vy in range(0, int(VIEW_H * 0.85), STEP) for vx in range(0, VIEW_W, STEP)
                if not (left <= self.x + vx < right and top <= self.y + BAR + vy < bottom)]

    def new_text(self, shot, before):
        """Pixels of the status line's band that turned white since `before` (a sky with white
        clouds may lie behind the line, so the band is compared, not counted)."""
        x0, y0 = self.x, self.y + BAR + int(0.9 * VIEW_H)
        x1, y1 = x0 + VIEW_W // 2, self.y + BAR + int(0.945 * VIEW_H)
        return sum(1 for y in range(y0, y1) for x in range(x0, x1)
                   if WHITE(shot.pixel(x, y)) and not WHITE(before.pixel(x, y)))

    def panel_pixels(self, shot):
        w, h = PANEL_MIN
        x, y = self.x + PANEL_LEFT, self.y + PANEL_TOP
        return shot.count(x, y, x + w, y + h, PANEL)

    def panel_box(self, shot):
        """The panel's extent (left, top, right, bottom) in screen pixels: the near-black run from
        its top left corner rightwards and downwards."""
        x0, y0 = self.x + PANEL_LEFT, self.y + PANEL_TOP
        x1, y1 = x0, y0
        while x1 < self.x + VIEW_W and PANEL(shot.pixel(x1 + 1, y0 + 2)):
            x1 += 1
        while y1 < self.y + BAR + VIEW_H and PANEL(shot.pixel(x0 + 2, y1 + 1)):
            y1 += 1
        return x0, y0, x1 + 1, y1 + 1

    def panel_layout(self, shot):
        """The sliders (left, top, right, bottom each, from the top) and the "Defaults" button's
        centre, found by their colours inside the panel."""
        left, top, right, bottom = self.panel_box(shot)
        rows = []
        for y in range(top, bottom):
            run = [x for x in range(left, right) if SLIDER(shot.pixel(x, y))]
            if len(run) > 100:
                if rows and rows[-1][3] == y:
                    rows[-1][3] = y + 1
                else:
                    rows.append([min(run), y, max(run) + 1, y + 1])
        button = [(x, y) for y in range(top, bottom) for x in range(left, right) if BUTTON(shot.pixel(x, y))]
        centre = None
        if button:
            centre = (sum(p[0] for p in button) // len(button), sum(p[1] for p in button) // len(button))
        return [tuple(r) for r in rows], centre, (left, top, right, bottom)

    def panel_shot(self, shot, box):
        left, top, right, bottom = box
        return [shot.pixel(x, y) for y in range(top, bottom) for x in range(left, right)]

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
                # Bloom only brightens, and only what is bright: a level may have nothing that is.
                shot, _ = self.settled()
                self.app.key("b")
                self.wait_for(lambda s: self.new_text(s, shot) > 100, 15, "a status message after b")
                _, both = self.settled()
                lost = sum(1 for p, q in zip(both, ssao) if sum(p) + 24 < sum(q))
                self.assertLess(lost, 50, level)
                # Both off again ("SSAO off", "Bloom off"): back to the plain picture.
                self.toggle("n", both, "SSAO off")
                self.app.key("b")
                self.wait_for(lambda s: self.changed(self.view_samples(s), plain, 6) < 20, 20,
                              "the plain picture with both passes off")
                app.close()

    def double_click_view(self):
        centre = (self.x + VIEW_W // 2, self.y + BAR + VIEW_H // 2)
        vxe2e.xdotool("mousemove", "--sync", str(centre[0]), str(centre[1]))
        vxe2e.xdotool("click", "--repeat", "2", "--delay", "60", "1")

    def click_panel(self, x, y, box):
        # The pointer rests on the panel's bare top right afterwards: no widget under it shows its
        # hover colour, and the panel sees it go.
        vxe2e.xdotool("mousemove", "--sync", str(x), str(y))
        vxe2e.xdotool("click", "1")
        vxe2e.xdotool("mousemove", "--sync", str(box[2] - 6), str(box[1] + 4))

    def test_the_panel_labels_its_sliders_and_defaults_puts_them_back(self):
        level = "demo.tr4" if "demo.tr4" in self.levels else self.levels[0]
        self.start(level)
        self.settled()
        self.assertLess(self.panel_pixels(vxe2e.screenshot()), 200)
        self.app.key("n")

        self.double_click_view()
        w, h = PANEL_MIN
        self.wait_for(lambda s: self.panel_pixels(s) > 0.5 * w * h, 15, "the panel after a double click")
        sliders, defaults, box = self.panel_layout(self.settled()[0])
        self.skip = box
        vxe2e.xdotool("mousemove", "--sync", str(box[2] - 6), str(box[1] + 4))
        shot, with_panel = self.settled()
        self.assertEqual(len(sliders), len(SLIDER_NAMES), "sliders %s" % (sliders,))
        self.assertIsNotNone(defaults, "no Defaults button")
        self.assertGreater(defaults[1], sliders[-1][3], "Defaults under the sliders")
        for name, (left, top, right, bottom) in zip(SLIDER_NAMES, sliders):
            # A label to the left of each slider and its value to the right, none over the slider.
            label = shot.count(box[0], top, left - 2, bottom, TEXT)
            value = shot.count(right + 2, top, box[2], bottom, TEXT)
            inside = shot.count(left, top, right, bottom, TEXT)
            self.assertGreater(label, 15, "a label beside the %s slider" % name)
            self.assertGreater(value, 10, "a value beside the %s slider" % name)
            self.assertEqual(inside, 0, "text over the %s slider" % name)
        # The sliders and their values, from the first to the last row.
        rows = (box[0], sliders[0][1], box[2], sliders[-1][3])
        before = self.panel_shot(shot, rows)

        # Strength 0: the darkening goes, and the strength's value changes with it.
        left, top, right, bottom = sliders[1]
        self.click_panel(left + 2, (top + bottom) // 2, box)
        after = self.wait_for(lambda s: self.changed(self.view_samples(s), with_panel) > 50, 15,
                              "the picture after the strength slider went to 0")
        value_box = (sliders[1][2] + 2, top, box[2], bottom)
        self.assertNotEqual(self.panel_shot(after, value_box), self.panel_shot(shot, value_box))

        # Bloom with no threshold: the whole view gains light, as the pass once did.
        self.app.key("b")
        _, bloomed = self.settled()
        left, top, right, bottom = sliders[3]
        self.click_panel(left + 2, (top + bottom) // 2, box)
        washed = self.view_samples(self.wait_for(
            lambda s: self.changed(self.view_samples(s), bloomed) > 2000, 15, "the view washed by bloom"))
        gained = sum(1 for p, q in zip(washed, bloomed) if sum(p) > sum(q) + 24)
        self.assertGreater(gained, 0.5 * len(washed))
        self.app.key("b")

        # Defaults: the panel and the picture are as they were.
        self.click_panel(defaults[0], defaults[1], box)
        self.wait_for(lambda s: self.panel_shot(s, rows) == before, 15, "the sliders back at their defaults")
        self.wait_for(lambda s: self.changed(self.view_samples(s), with_panel, 6) < 20, 15,
                      "the picture back at the defaults")

        self.double_click_view()
        self.wait_for(lambda s: self.panel_pixels(s) < 200, 15, "the panel gone after a second double click")


if __name__ == "__main__":
    unittest.main()
