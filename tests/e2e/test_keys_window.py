"""The Keys window in the real window: H opens it over the view with the keyboard in its search
box, and typing there narrows the list (the typed letters do not act on the view) until a click in
the view takes the keys back; a click on the help panel opens it too."""
import os
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import vxe2e  # noqa: E402

BAR = 25
# Where the window first opens in a 1280 x 745 window (client pixels): centred, 640 x 520.
WIN_X, WIN_Y, WIN_W, WIN_H = 320, 50, 640, 520
TITLE_BAR = ((41, 74, 122), (10, 10, 10))  # Dear ImGui's dark style, focused and not
LIST = (WIN_X + 8, WIN_Y + 60, WIN_X + WIN_W - 24, WIN_Y + WIN_H - 10)  # below the search box


def bright(p):
    return sum(p) > 3 * 150


class KeysWindowTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="vx-e2e-keys-")
        subprocess.run([os.path.join(vxe2e.BUILD_DIR, "levelgen"), "demo", cls.folder], check=True,
                       capture_output=True, timeout=120)

    def start(self):
        config = tempfile.mkdtemp(prefix="vx-e2e-keys-config-")
        run = tempfile.mkdtemp(prefix="vx-e2e-keys-run-")
        app = vxe2e.App([os.path.join(self.folder, "demo.tr4")], cwd=run, env={"XDG_CONFIG_HOME": config})
        self.addCleanup(app.close)
        app.wait_for_window()
        x, y, _, _ = app.geometry()
        vxe2e.xdotool("mousemove", str(x + 100), str(y + 650))
        return app, run, x, y

    def list_text(self, x, y):
        """Bright (text) pixels in the window's list."""
        x0, y0, x1, y1 = LIST
        return vxe2e.screenshot().count(x + x0, y + y0, x + x1, y + y1, bright)

    def window_shown(self, x, y):
        # Its title bar across the top row: blue while it has the focus, near black without.
        shot = vxe2e.screenshot()
        return all(shot.pixel(x + WIN_X + dx, y + WIN_Y + 8) in TITLE_BAR for dx in (60, 300, 560))

    def test_h_opens_it_and_typing_filters_it(self):
        app, run, x, y = self.start()
        app.key("h")
        self.assertTrue(vxe2e.wait_until(lambda: self.window_shown(x, y), timeout=10), run)
        self.assertTrue(vxe2e.wait_until(lambda: self.list_text(x, y) > 3000, timeout=5), run)
        everything = self.list_text(x, y)
        vxe2e.xdotool("type", "--delay", "60", "record")
        # Two rows (F9, F10) under one group: a small part of the full list's text.
        narrowed = lambda: 0 < self.list_text(x, y) < everything // 5
        self.assertTrue(vxe2e.wait_until(narrowed, timeout=5), (run, everything, self.list_text(x, y)))
        vxe2e.screenshot(os.path.join(run, "filtered.png"))
        # The letters went to the box: C (in "record") did not switch to flying, which would show
        # the cinema bars over the view's top rows.
        shot = vxe2e.screenshot()
        self.assertNotEqual(shot.pixel(x + 100, y + BAR + 10), (0, 0, 0), run)
        # A click in the view gives the keys back: H now closes the window.
        app.click(x + 100, y + 650)
        app.key("h")
        self.assertTrue(vxe2e.wait_until(lambda: not self.window_shown(x, y), timeout=10), run)

    def test_a_click_on_the_help_panel_opens_it(self):
        app, run, x, y = self.start()
        app.key("Tab")  # flying shows the help panel
        app.key("F5")   # which slid out by itself after start-up
        # The panel's centre: device (0.55, -0.85) of the 1280 x 720 view below the title bar.
        px, py = x + int(1.55 / 2 * 1280), y + BAR + int(1.85 / 2 * 720)
        seen = [vxe2e.screenshot().pixel(px, py)]

        def panel_in_place():  # changed from the view behind it, and the slide over
            seen.append(vxe2e.screenshot().pixel(px, py))
            return seen[-1] != seen[0] and seen[-1] == seen[-2]
        self.assertTrue(vxe2e.wait_until(panel_in_place, timeout=10), run)
        app.click(px, py)
        self.assertTrue(vxe2e.wait_until(lambda: self.window_shown(x, y), timeout=10), run)


if __name__ == "__main__":
    unittest.main()
