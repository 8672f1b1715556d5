"""`cmake --install` into a temporary prefix (not the one the build was configured for): the
program, levelgen, the desktop entry with its icon, the level MIME types and the thumbnailer land
where a desktop looks for them, the installed program finds its HUD pictures in that prefix and
renders a demo level, and the thumbnailer's command, run as a file manager runs it, writes the
picture."""
import os
import re
import shlex
import shutil
import struct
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
                     "share/icons/hicolor/scalable/apps/vantolex.svg", "share/mime/packages/vantolex-levels.xml",
                     "share/thumbnailers/vantolex.thumbnailer"]:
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
        self.run_thumbnailer(prefix, levels)

    def run_thumbnailer(self, prefix, levels):
        """The thumbnailer entry as a file manager reads it: the program found on PATH through
        TryExec, Exec with %i %o %s filled in, no display; every MIME type of the package named."""
        with open(os.path.join(prefix, "share/thumbnailers/vantolex.thumbnailer")) as f:
            lines = f.read().splitlines()
        self.assertEqual(lines[0], "[Thumbnailer Entry]")
        entry = dict(line.split("=", 1) for line in lines[1:] if "=" in line)
        with open(os.path.join(prefix, "share/mime/packages/vantolex-levels.xml")) as f:
            types = sorted(re.findall(r'<mime-type type="([^"]+)"', f.read()))
        self.assertEqual(sorted(t for t in entry["MimeType"].split(";") if t), types)
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        env["PATH"] = os.path.join(prefix, "bin") + os.pathsep + env.get("PATH", "")
        self.assertTrue(shutil.which(entry["TryExec"], path=env["PATH"]))
        out = os.path.join(tempfile.mkdtemp(prefix="vx-thumbnail-"), "thumb.png")
        fields = {"%i": os.path.join(levels, "demo.tr4"), "%o": out, "%s": "128", "%%": "%"}
        command = [fields.get(word, word) for word in shlex.split(entry["Exec"])]
        result = subprocess.run(command, env=env, capture_output=True, text=True, timeout=60, cwd="/")
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(out, "rb") as f:
            header = f.read(24)
        self.assertEqual(header[:8], b"\x89PNG\r\n\x1a\n")
        self.assertEqual(struct.unpack(">II", header[16:24]), (128, 128))


if __name__ == "__main__":
    unittest.main()
