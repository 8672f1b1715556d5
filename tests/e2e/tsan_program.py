"""The real program built with ThreadSanitizer (build-tsan): a large level loads on the worker while
the window draws the loading frames, then a snapshot is taken. Any report fails the run
(TSAN_OPTIONS halt_on_error=1 and the Mesa-only suppressions of tests/tsan.supp)."""
import os
import subprocess
import sys
import tempfile
import unittest

BUILD_DIR = os.environ.get("VX_BUILD_DIR", os.path.join(os.path.dirname(__file__), "..", "..", "build-tsan"))
VANTOLEX = os.path.join(BUILD_DIR, "vantolex")
LEVELGEN = os.path.join(BUILD_DIR, "levelgen")


class TsanProgramTest(unittest.TestCase):
    def test_snapshot_of_a_large_level_reports_no_race(self):
        d = tempfile.mkdtemp(prefix="vx-tsan-")
        level = os.path.join(d, "large.tr4")
        subprocess.run([LEVELGEN, "write", "tr4", level, "--large"], check=True, capture_output=True, timeout=300)
        out = os.path.join(d, "large.bmp")
        proc = subprocess.run([VANTOLEX, "--snapshot", out, "--size", "320x240", "--frames", "5", level],
                              capture_output=True, text=True, timeout=600, cwd=d)
        self.assertNotIn("WARNING: ThreadSanitizer", proc.stderr, proc.stderr[-6000:])
        self.assertEqual(proc.returncode, 0, proc.stderr[-3000:])
        self.assertTrue(os.path.getsize(out) > 320 * 240 * 4)

    def test_refused_level_reports_no_race(self):
        # The refusal's text is the load's outcome, read once the worker is through.
        d = tempfile.mkdtemp(prefix="vx-tsan-")
        level = os.path.join(d, "refused.tr4")
        with open(level, "wb") as f:
            f.write(b"not a level at all")
        proc = subprocess.run([VANTOLEX, "--snapshot", os.path.join(d, "x.bmp"), level],
                              capture_output=True, text=True, timeout=600, cwd=d)
        self.assertNotIn("WARNING: ThreadSanitizer", proc.stderr, proc.stderr[-6000:])
        self.assertEqual(proc.returncode, 1, proc.stderr[-3000:])


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1] + sys.argv[1:])
