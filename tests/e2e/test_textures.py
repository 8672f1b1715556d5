"""The texture browser in the real window: F3 opens the window "Textures" with the level's pages
in a grid; the pointer over a page reads out the page, the texel and the object textures there and
outlines them; a click shows that page alone, larger."""
import os
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import vxe2e  # noqa: E402

# Client pixels of the window as it first opens, with Dear ImGui's default style.
PAGE0 = (28, 130, 156, 258)  # the first page of the grid at its 128 px size
READOUT = (28, 114, 600, 126)  # the read-out line above the pages
ZOOMED = (40, 300, 250, 380)  # below the grid's one row of pages: only a zoomed page reaches here
OUTLINE = (255, 220, 60)  # the hover outline's yellow


def crop(shot, box, x, y):
    x0, y0, x1, y1 = box
    return [shot.pixel(x + px, y + py) for py in range(y0, y1, 2) for px in range(x0, x1, 2)]


class TexturesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="vx-e2e-textures-")
        subprocess.run([os.path.join(vxe2e.BUILD_DIR, "levelgen"), "demo", cls.folder], check=True,
                       capture_output=True, timeout=120)

    def test_pages_hover_read_out_and_zoom(self):
        config = tempfile.mkdtemp(prefix="vx-e2e-textures-config-")
        run = tempfile.mkdtemp(prefix="vx-e2e-textures-run-")
        app = vxe2e.App([os.path.join(self.folder, "demo.tr4")], cwd=run, env={"XDG_CONFIG_HOME": config})
        self.addCleanup(app.close)
        app.wait_for_window()
        x, y, _, _ = app.geometry()
        vxe2e.xdotool("mousemove", str(x + 1000), str(y + 680))

        app.key("F3")
        # The first page: many colours (stone, brick, wood), not the window's plain background.
        textured = lambda box: len(set(crop(vxe2e.screenshot(), box, x, y))) > 40
        # A screenshot can catch a frame half presented (the grid above, the old view below): the
        # whole window's frame is waited for, and no zoomed page may be in it.
        self.assertTrue(vxe2e.wait_until(lambda: textured(PAGE0), timeout=20), run)
        self.assertTrue(vxe2e.wait_until(lambda: not textured(ZOOMED), timeout=5), run)
        before = crop(vxe2e.screenshot(), READOUT, x, y)

        # Over the lower right of page 0: a read-out and the outlines of what uses the texel.
        vxe2e.xdotool("mousemove", "--sync", str(x + 28 + 100), str(y + 130 + 100))
        self.assertTrue(vxe2e.wait_until(lambda: crop(vxe2e.screenshot(), READOUT, x, y) != before, timeout=5), run)
        outlined = lambda: OUTLINE in crop(vxe2e.screenshot(), PAGE0, x, y)
        self.assertTrue(vxe2e.wait_until(outlined, timeout=5), run)
        vxe2e.screenshot(os.path.join(run, "hover.png"))

        app.click(x + 28 + 100, y + 130 + 100)
        self.assertTrue(vxe2e.wait_until(lambda: textured(ZOOMED), timeout=5), run)


if __name__ == "__main__":
    unittest.main()
