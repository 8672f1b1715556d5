"""`cmake --install` into a temporary prefix (not the one the build was configured for): the
program, levelgen, the desktop entry with its icon and the level MIME types land where a desktop
looks for them, and the installed program finds its HUD pictures in that prefix and renders a demo
level."""
import os
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import vxe2e  # noqa: E402


class InstallTest(unittest.TestCase):
    def test_install_into_a_prefix(self):
        prefix = tempfile.mkdtemp(prefix="vx-prefix-")
        with open(os.path.join(vxe2e.BUILD_DIR, "CMakeCache.txt")) as f:
            configured = [line.split("=", 1)[1].strip() for line in f if line.startswith("CMAKE_INSTALL_PREFIX:")]
        self.assertNotEqual(configured, [prefix], "the install must find its files wherever it was put")
        subprocess.run(["cmake", "--install", vxe2e.BUILD_DIR, "--prefix", prefix], check=True, capture_output=True,
                       timeout=120)
        for path in ["bin/vantolex", "bin/levelgen", "lib/vantolex/libvantolex-video.so",
                     "share/applications/vantolex.desktop",
                     "share/icons/hicolor/scalable/apps/vantolex.svg", "share/mime/packages/vantolex-levels.xml"]:
            self.assertTrue(os.path.exists(os.path.join(prefix, path)), path)
        with open(os.path.join(prefix, "share/applications/vantolex.desktop")) as f:
            entry = f.read()
        self.assertIn("Exec=vantolex %f", entry)
        self.assertIn("application/x-vantolex-tr4", entry)
        validate = subprocess.run(["desktop-file-validate", os.path.join(prefix, "share/applications/vantolex.desktop")],
                                  capture_output=True, text=True, timeout=30)
        self.assertEqual(validate.returncode, 0, validate.stdout + validate.stderr)
        globs = os.path.join(prefix, "share/mime/globs2")
        if os.path.exists(globs):  # written when update-mime-database is installed
            with open(globs) as f:
                text = f.read()
            for ext in ["phd", "tub", "tr2", "tr4", "trc"]:
                self.assertIn("application/x-vantolex-%s:*.%s" % (ext, ext), text)

        # Run from a folder without Vantolex.zip (the working directory is looked in first).
        levels = tempfile.mkdtemp(prefix="vx-install-levels-")
        subprocess.run([os.path.join(prefix, "bin/levelgen"), "demo", levels], check=True, capture_output=True,
                       timeout=120)
        version = subprocess.run([os.path.join(prefix, "bin/vantolex"), "--version"], cwd=levels,
                                 capture_output=True, text=True, timeout=60)
        self.assertEqual(version.returncode, 0, version.stderr)
        self.assertNotIn("not found", version.stdout + version.stderr)
        pictures = [line for line in version.stdout.splitlines() if line.startswith("pictures: ")]
        self.assertEqual(len(pictures), 1, version.stdout)
        self.assertEqual(os.path.realpath(pictures[0][len("pictures: "):]),
                         os.path.realpath(os.path.join(prefix, "share/vantolex/Vantolex.zip")))
        out = os.path.join(levels, "view.bmp")
        result = subprocess.run([os.path.join(prefix, "bin/vantolex"), "--snapshot", out, "--size", "160x120",
                                 os.path.join(levels, "demo.tr2")], cwd=levels, capture_output=True, text=True,
                                timeout=120)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertNotIn("not found", result.stderr)
        self.assertGreater(os.path.getsize(out), 160 * 120 * 4)


if __name__ == "__main__":
    unittest.main()
