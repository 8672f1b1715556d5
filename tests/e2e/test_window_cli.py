"""The command line: help, version, bad usage and a missing display."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import vxe2e  # noqa: E402


class CommandLineTest(unittest.TestCase):
    def test_help_and_version(self):
        r = vxe2e.run(["--help"])
        self.assertEqual(r.returncode, 0)
        self.assertIn("Usage: vantolex [--video-codec mjpeg|h264|raw] [LEVEL]", r.stdout)
        r = vxe2e.run(["--version"])
        self.assertEqual(r.returncode, 0)
        lines = r.stdout.splitlines()
        self.assertEqual(lines[0], "vantolex 0.23")
        # the face fontconfig chose for "Verdana" (a fallback when Verdana is not installed)
        self.assertRegex(lines[1], r'^font: .+ \(asked for "Verdana"\)$')

    def test_bad_usage_exits_2_with_usage(self):
        for args in (["--bogus"], ["-x"], ["a.tr4", "b.tr4"], [""], ["--info"], ["--dump"], ["--snapshot"]):
            with self.subTest(args=args):
                r = vxe2e.run(args)
                self.assertEqual(r.returncode, 2, r.stderr)
                self.assertIn("Usage: vantolex", r.stderr)
                self.assertEqual(r.stdout, "")

    def test_no_display_is_a_clear_error(self):
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}
        r = vxe2e.run(["no-such-level.tr4"], env=env)
        self.assertEqual(r.returncode, 1)
        self.assertIn("cannot open a display", r.stderr)


if __name__ == "__main__":
    unittest.main(verbosity=2)
