"""An idle window sleeps between events: after a minute with nothing to do it still answers a key
at once, and the status message the key brings slides in, stays and slides out as it always did."""
import os
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import vxe2e  # noqa: E402

BAR = 25
VIEW_W, VIEW_H = 1280, 720
WHITE_TEXT = lambda p: min(p) > 120  # noqa: E731


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


class IdleTest(unittest.TestCase):
    def test_a_minute_idle_then_a_key(self):
        folder = tempfile.mkdtemp(prefix="vx-e2e-idle-")
        level = os.path.join(folder, "tiny.tr4")
        subprocess.run([os.path.join(vxe2e.BUILD_DIR, "levelgen"), "write", "tr4", level, "--tiny", "--no-items"],
                       check=True, capture_output=True, timeout=60)
        app = vxe2e.App([level], cwd=folder)
        self.addCleanup(app.close)
        app.wait_for_window()
        x, y, _, _ = app.geometry()

        def status(shot):  # white glyphs of the status line (y 0.9 to 0.945 of the view)
            return shot.count(x, y + BAR + int(0.9 * VIEW_H), x + VIEW_W // 2, y + BAR + int(0.945 * VIEW_H),
                              WHITE_TEXT)

        self.assertTrue(vxe2e.wait_until(lambda: status(vxe2e.screenshot()) == 0, 60), "status line never emptied")
        before = cpu_seconds(app.proc.pid)
        time.sleep(60)
        idle_cpu = cpu_seconds(app.proc.pid) - before
        self.assertIsNone(app.proc.poll())

        pressed = time.time()
        app.key("period")  # "Render resolution 800 600"
        self.assertTrue(vxe2e.wait_until(lambda: status(vxe2e.screenshot()) > 300, 5),
                        "no status message after the key")
        answered = time.time() - pressed
        # It stays for its 120 frames (two seconds) and then slides out.
        time.sleep(0.5)
        self.assertGreater(status(vxe2e.screenshot()), 300)
        self.assertTrue(vxe2e.wait_until(lambda: status(vxe2e.screenshot()) == 0, 15), "the message never left")
        gone = time.time() - pressed
        self.assertGreater(gone, 2.0)
        print("idle minute: %.2f s of CPU; message after %.2f s, gone after %.1f s" % (idle_cpu, answered, gone))


if __name__ == "__main__":
    unittest.main()
