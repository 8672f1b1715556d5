"""--snapshot end to end: the real binary renders the demo level of every generation under Xvfb
and saves a 32-bit BMP, from the camera given or the view asked for; refused levels, views the
level lacks and bad usage end with their exit codes."""
import os
import struct
import subprocess
import sys
import tempfile
import unittest

BUILD_DIR = os.environ.get("VX_BUILD_DIR", os.path.join(os.path.dirname(__file__), "..", "..", "build"))
VANTOLEX = os.path.join(BUILD_DIR, "vantolex")
LEVELGEN = os.path.join(BUILD_DIR, "levelgen")

DEMOS = ["demo.phd", "demo.tub", "demo38.phd", "demo.tr2", "demo_tr3.tr2", "demo.tr4", "demo.trc"]
SIZE = (320, 240)
IN_HALL = "4096,-1024,4096,-146,-12"      # inside the first room, looking at its walls
OUTSIDE = "2048,-1500,1024,30,-20"        # outside the rooms, looking away: only the sky is there


def read_bmp(path):
    """Width, height and rows (top row first) of (r, g, b) tuples of a 32-bit bottom-up BMP."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:2] == b"BM", "not a BMP"
    offset, = struct.unpack_from("<I", data, 10)
    header, width, height, planes, bits, compression = struct.unpack_from("<IiiHHI", data, 14)
    assert (header, planes, bits, compression) == (40, 1, 32, 0), (header, planes, bits, compression)
    assert height > 0, "rows must be bottom-up"
    assert len(data) == offset + width * height * 4
    rows = []
    for y in range(height - 1, -1, -1):
        row = data[offset + y * width * 4: offset + (y + 1) * width * 4]
        rows.append([(row[i + 2], row[i + 1], row[i]) for i in range(0, len(row), 4)])
    return width, height, rows


def lit_fraction(rows, test=lambda p: max(p) > 24):
    pixels = [p for row in rows for p in row]
    return sum(1 for p in pixels if test(p)) / len(pixels)


def bluish(p):
    return p[2] > 120 and p[2] > p[0] + 30


class SnapshotTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp(prefix="vx-snapshot-")
        subprocess.run([LEVELGEN, "demo", cls.dir], check=True, capture_output=True, timeout=120)

    def snapshot(self, level, name, *options, expect=0):
        out = os.path.join(self.dir, name)
        args = [VANTOLEX, "--snapshot", out, "--size", "%dx%d" % SIZE] + list(options) + [level]
        proc = subprocess.run(args, capture_output=True, text=True, timeout=120, cwd=self.dir)
        self.assertEqual(proc.returncode, expect, "%s: %s" % (" ".join(args), proc.stderr))
        return out, proc

    def test_demo_of_every_generation(self):
        for demo in DEMOS:
            with self.subTest(demo=demo):
                level = os.path.join(self.dir, demo)
                inside, _ = self.snapshot(level, demo + "-hall.bmp", "--camera", IN_HALL)
                width, height, rows = read_bmp(inside)
                self.assertEqual((width, height), SIZE)
                self.assertGreater(lit_fraction(rows), 0.9, "the room should fill the view")
                # The sky object exists from the second generation on; the first has nothing
                # there, so the view out of the level stays black.
                outside, _ = self.snapshot(level, demo + "-out.bmp", "--camera", OUTSIDE, "--frames", "4")
                _, _, sky = read_bmp(outside)
                if demo.endswith(".phd") or demo.endswith(".tub"):
                    self.assertLess(lit_fraction(sky), 0.05)
                else:
                    self.assertGreater(lit_fraction(sky, bluish), 0.5)
                self.assertNotEqual(rows, sky)

    def test_views_of_the_level(self):
        level = os.path.join(self.dir, "demo.tr4")
        pictures = {}
        for view in ("start", "overview", "room:1", "item:0"):
            with self.subTest(view=view):
                out, _ = self.snapshot(level, "view-%s.bmp" % view.replace(":", ""), "--view", view)
                width, height, rows = read_bmp(out)
                self.assertEqual((width, height), SIZE)
                self.assertGreater(lit_fraction(rows), 0.9)
                pictures[view] = rows
        self.assertEqual(len({str(rows) for rows in pictures.values()}), 4, "each view shows another picture")
        # From above the rooms' floors face the camera and the sky shows around them.
        overview = pictures["overview"]
        self.assertGreater(lit_fraction(overview, bluish), 0.2)
        self.assertGreater(lit_fraction(overview, lambda p: not bluish(p) and max(p) > 24), 0.2)
        # Without a view the camera is where start puts it.
        default, _ = self.snapshot(level, "default.bmp")
        self.assertEqual(read_bmp(default)[2], pictures["start"])

    def test_a_view_the_level_lacks_exits_2(self):
        level = os.path.join(self.dir, "demo.tr2")
        for view, reason in (("room:4", "4 rooms"), ("item:100000", "items")):
            with self.subTest(view=view):
                out, proc = self.snapshot(level, "none.bmp", "--view", view, expect=2)
                self.assertIn(reason, proc.stderr)
                self.assertFalse(os.path.exists(out))

    def test_refused_level_exits_1_with_the_message(self):
        bad = os.path.join(self.dir, "garbage.tr4")
        with open(bad, "wb") as f:
            f.write(b"not a level at all" * 10)
        out, proc = self.snapshot(bad, "refused.bmp", expect=1)
        self.assertIn("garbage.tr4", proc.stderr)
        self.assertFalse(os.path.exists(out))

    def test_bad_usage_exits_2(self):
        for args in (["--snapshot"], ["--snapshot", "x.bmp"], ["--snapshot", "x.bmp", "--frames", "0", "a.tr4"],
                     ["--snapshot", "x.bmp", "--size", "big", "a.tr4"],
                     ["--snapshot", "x.bmp", "--view", "above", "a.tr4"],
                     ["--snapshot", "x.bmp", "--view", "room:-1", "a.tr4"],
                     ["--snapshot", "x.bmp", "--view", "item:", "a.tr4"],
                     ["--snapshot", "x.bmp", "--view", "overview", "--camera", IN_HALL, "a.tr4"],
                     ["--snapshot", "x.jpg", os.path.join(self.dir, "demo.tr4")]):
            with self.subTest(args=args):
                proc = subprocess.run([VANTOLEX] + args, capture_output=True, text=True, timeout=30, cwd=self.dir)
                self.assertEqual(proc.returncode, 2, proc.stderr)
        self.assertIn(".bmp", proc.stderr)
        self.assertIn(".png", proc.stderr)
        self.assertFalse(os.path.exists(os.path.join(self.dir, "x.jpg")))

    def test_only_a_level_opened_in_the_window_is_recent(self):
        config = tempfile.mkdtemp(prefix="vx-snapshot-config-")
        env = dict(os.environ, XDG_CONFIG_HOME=config)
        level = os.path.join(self.dir, "demo.tr2")
        for args in (["--snapshot", os.path.join(self.dir, "recent.bmp"), "--size", "%dx%d" % SIZE, level],
                     ["--info", level], ["--dump", level]):
            with self.subTest(command=args[0]):
                proc = subprocess.run([VANTOLEX] + args, capture_output=True, text=True, timeout=120, cwd=self.dir,
                                      env=env)
                self.assertEqual(proc.returncode, 0, proc.stderr)
                self.assertFalse(os.path.exists(os.path.join(config, "vantolex", "recent")))


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=2)
