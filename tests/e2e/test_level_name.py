"""The open level is named: the window's title (and the drawn title bar) carry its file name once
its pages are in, and a refused file leaves the name of the level still shown."""
import os
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import vxe2e  # noqa: E402

BAR = 25


class LevelNameTest(unittest.TestCase):
    def test_the_title_names_the_level(self):
        levels = tempfile.mkdtemp(prefix="vx-name-")
        subprocess.run([os.path.join(vxe2e.BUILD_DIR, "levelgen"), "demo", levels], check=True, capture_output=True,
                       timeout=120)
        grey = vxe2e.TITLE_BAR_GREY

        def caption_tail(level):
            # Pixels of the caption right of " Vantolex v0.23", once the window has settled.
            app = vxe2e.App([level])
            try:
                app.wait_for_window()
                x, y, w, h = app.geometry()
                name = lambda: vxe2e.xdotool("getwindowname", app.window).strip()
                expected = "Vantolex - " + os.path.basename(level) if os.path.exists(level) else "Vantolex"
                self.assertTrue(vxe2e.wait_until(lambda: name() == expected), name())
                time.sleep(1.0)
                shot = vxe2e.screenshot()
                return shot.count(x + 130, y + 2, x + 400, y + BAR - 2, lambda p: p != grey)
            finally:
                app.close()

        self.assertEqual(caption_tail(os.path.join(levels, "missing.tr2")), 0)
        self.assertGreater(caption_tail(os.path.join(levels, "demo.tr2")), 50)


if __name__ == "__main__":
    unittest.main()
