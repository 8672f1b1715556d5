"""An idle window sleeps between events: over a minute with nothing to do it spends a small part of
the processor time it spends while a held key keeps it drawing, after that minute it still answers
a key at once, and the status message the key brings slides in, stays and slides out as it always
did."""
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
# A window that sleeps while idle spends about a three-hundredth of the processor time per second it
# spends while drawing every frame; one that runs empty frames at the 60 fps cap spends about a tenth.
IDLE_SHARE = 1 / 30


def cpu_seconds(pid):
    """Processor time of all the program's threads so far (user and system)."""
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def cpu_over(pid, seconds):
    """Processor seconds the program spends during `seconds` of wall time, and that time."""
    cpu, start = cpu_seconds(pid), time.time()
    time.sleep(seconds)
    return cpu_seconds(pid) - cpu, time.time() - start


class IdleTest(unittest.TestCase):
    def test_an_idle_minute_costs_little_and_a_key_still_answers(self):
        folder = tempfile.mkdtemp(prefix="vx-e2e-idle-")
        level = os.path.join(folder, "tiny.tr4")
        subprocess.run([os.path.join(vxe2e.BUILD_DIR, "levelgen"), "write", "tr4", level, "--tiny", "--no-items"],
                       check=True, capture_output=True, timeout=60)
        app = vxe2e.App([level], cwd=folder)
        self.addCleanup(app.close)
        app.wait_for_window()
        x, y, _, _ = app.geometry()
        pid = app.proc.pid

        def status(shot):  # white glyphs of the status line (y 0.9 to 0.945 of the view)
            return shot.count(x, y + BAR + int(0.9 * VIEW_H), x + VIEW_W // 2, y + BAR + int(0.945 * VIEW_H),
                              WHITE_TEXT)

        self.assertTrue(vxe2e.wait_until(lambda: status(vxe2e.screenshot()) == 0, 60), "status line never emptied")

        # The window kept busy: while a key is held every frame is drawn.
        vxe2e.xdotool("windowfocus", "--sync", app.window, check=False)
        vxe2e.xdotool("keydown", "Up")
        try:
            busy_cpu, busy_wall = cpu_over(pid, 10)
        finally:
            vxe2e.xdotool("keyup", "Up")
        self.assertGreater(busy_cpu, 0.2, "a held key did not keep the window drawing")
        allowed = IDLE_SHARE * busy_cpu / busy_wall  # processor seconds per second

        # Once what the key set moving has come to rest the window goes quiet, and stays so for a minute.
        self.assertTrue(vxe2e.wait_until(lambda: cpu_over(pid, 1)[0] <= allowed, 30),
                        "the window never went quiet after the key was let go (busy: %.2f s of CPU in %.0f s)"
                        % (busy_cpu, busy_wall))
        idle_cpu, idle_wall = cpu_over(pid, 60)
        self.assertIsNone(app.proc.poll())
        figures = "busy: %.2f s of CPU in %.0f s; idle minute: %.2f s in %.0f s" % (busy_cpu, busy_wall, idle_cpu,
                                                                                    idle_wall)
        print(figures)
        self.assertLess(idle_cpu, allowed * idle_wall, "the idle window did not sleep; " + figures)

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
        print("message after %.2f s, gone after %.1f s" % (answered, gone))


if __name__ == "__main__":
    unittest.main()
