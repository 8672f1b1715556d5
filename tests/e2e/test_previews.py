"""Previews with no display at all (DISPLAY and WAYLAND_DISPLAY taken out of the environment):
--thumbnail writes a picture of the asked size of every demo level and nothing for a file it
cannot read, --snapshot draws off-screen, and --gallery makes a page of a folder that also holds
broken files, a FIFO, a loop of links and a zip bomb."""
import html
import os
import re
import struct
import subprocess
import sys
import tempfile
import unittest
import urllib.parse
import zipfile
import zlib

sys.path.insert(0, os.path.dirname(__file__))
import vxe2e  # noqa: E402

LEVELGEN = os.path.join(vxe2e.BUILD_DIR, "levelgen")
DEMOS = ["demo.phd", "demo.tub", "demo38.phd", "demo.tr2", "demo_tr3.tr2", "demo.tr4", "demo.trc"]


def no_display_env():
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}
    return env


def run(args, timeout=120, cwd=None):
    return subprocess.run([vxe2e.BINARY] + list(args), capture_output=True, text=True, timeout=timeout,
                          env=no_display_env(), cwd=cwd)


def read_png(path):
    """Width, height and the rows (top first) of (r, g, b, a) tuples of an 8-bit RGBA PNG."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    at, idat, width, height = 8, b"", 0, 0
    while at < len(data):
        length, kind = struct.unpack_from(">I4s", data, at)
        body = data[at + 8: at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack_from(">IIBB", body)
            assert (depth, colour) == (8, 6), "expected 8-bit RGBA"
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    raw, stride, rows, previous = zlib.decompress(idat), width * 4, [], bytearray(width * 4)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1: (y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - 4] if i >= 4 else 0
            up, corner = previous[i], previous[i - 4] if i >= 4 else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append([tuple(line[i:i + 4]) for i in range(0, stride, 4)])
        previous = line
    return width, height, rows


def leftovers(folder, keep):
    return sorted(set(os.listdir(folder)) - set(keep))


class PreviewTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.levels = tempfile.mkdtemp(prefix="vx-previews-")
        subprocess.run([LEVELGEN, "demo", cls.levels], check=True, capture_output=True, timeout=120)

    def assert_picture(self, path, size):
        width, height, rows = read_png(path)
        self.assertEqual((width, height), (size, size))
        pixels = [p for row in rows for p in row]
        self.assertTrue(all(p[3] == 255 for p in pixels), "the picture should be opaque")
        self.assertGreater(len(set(pixels)), 50, "the picture should not be one colour")
        lit = sum(1 for p in pixels if max(p[:3]) > 24) / len(pixels)
        self.assertGreater(lit, 0.2, "the level should fill a good part of the picture")

    def test_thumbnail_of_every_demo_level(self):
        out = tempfile.mkdtemp(prefix="vx-thumbs-")
        for demo, size in [(d, 128) for d in DEMOS] + [("demo.tr4", 256), ("demo.trc", 33)]:
            with self.subTest(demo=demo, size=size):
                picture = os.path.join(out, "%s-%d.png" % (demo, size))
                proc = run(["--thumbnail", os.path.join(self.levels, demo), picture, str(size)])
                self.assertEqual(proc.returncode, 0, proc.stderr)
                self.assertEqual(proc.stderr, "", "only --verbose says how it draws")
                self.assert_picture(picture, size)
        self.assertEqual(leftovers(out, [n for n in os.listdir(out) if n.endswith(".png")]), [])
        proc = run(["--verbose", "--thumbnail", os.path.join(self.levels, "demo.tr2"), os.path.join(out, "v.png"),
                    "64"])
        self.assertEqual(proc.returncode, 0, proc.stderr)
        self.assertIn("off-screen", proc.stderr)

    def test_a_file_without_a_picture_gives_exit_1_and_no_file(self):
        d = tempfile.mkdtemp(prefix="vx-thumb-bad-")
        garbage = os.path.join(d, "garbage.tr4")
        with open(garbage, "wb") as f:
            f.write(b"not a level at all" * 100)
        truncated = os.path.join(d, "cut.tr4")
        with open(os.path.join(self.levels, "demo.tr4"), "rb") as f:
            head = f.read(4000)
        with open(truncated, "wb") as f:
            f.write(head)
        fifo = os.path.join(d, "pipe.tr4")
        os.mkfifo(fifo)
        empty = os.path.join(d, "empty.phd")
        open(empty, "wb").close()
        for name, level in [("garbage", garbage), ("truncated", truncated), ("fifo", fifo), ("empty", empty),
                            ("folder", d), ("missing", os.path.join(d, "none.tr2")),
                            ("missing member", os.path.join(self.levels, "demo.tr4") + "|X.TR4")]:
            with self.subTest(name):
                picture = os.path.join(d, name + ".png")
                proc = run(["--thumbnail", level, picture, "64"], timeout=60)
                self.assertEqual(proc.returncode, 1, proc.stderr)
                self.assertTrue(proc.stderr.startswith("vantolex: "), proc.stderr)
                self.assertFalse(os.path.exists(picture))
        self.assertEqual(leftovers(d, ["garbage.tr4", "cut.tr4", "pipe.tr4", "empty.phd"]), [])

    def test_the_time_limit_ends_the_work_with_exit_1_and_no_file(self):
        d = tempfile.mkdtemp(prefix="vx-thumb-limit-")
        large = os.path.join(d, "large.tr4")
        subprocess.run([LEVELGEN, "write", "tr4", large, "--large"], check=True, capture_output=True, timeout=120)
        env = dict(no_display_env(), VX_THUMBNAIL_LIMIT_MS="1")  # far less than any load and draw takes
        picture = os.path.join(d, "large.png")
        proc = subprocess.run([vxe2e.BINARY, "--thumbnail", large, picture, "256"], capture_output=True, text=True,
                              timeout=60, env=env)
        self.assertEqual(proc.returncode, 1, proc.stderr)
        self.assertIn("longer than", proc.stderr)
        self.assertEqual(leftovers(d, ["large.tr4"]), [])

    def test_bad_usage_exits_2(self):
        level = os.path.join(self.levels, "demo.tr4")
        for args in (["--thumbnail"], ["--thumbnail", level, "x.png"], ["--thumbnail", level, "x.png", "0"],
                     ["--thumbnail", level, "x.png", "64px"], ["--thumbnail", level, "x.png", "5000"],
                     ["--thumbnail", level, "x.png", "64", "extra"], ["--gallery", self.levels]):
            with self.subTest(args=args):
                proc = run(args, timeout=30, cwd=tempfile.mkdtemp())
                self.assertEqual(proc.returncode, 2, proc.stderr)
                self.assertIn("Usage:", proc.stderr)

    def test_snapshot_without_a_display(self):
        out = tempfile.mkdtemp(prefix="vx-snap-nodisplay-")
        for view in ("start", "overview", "room:0", "item:0"):
            with self.subTest(view=view):
                picture = os.path.join(out, view.replace(":", "") + ".png")
                proc = run(["--snapshot", picture, "--size", "96x96", "--view", view,
                            os.path.join(self.levels, "demo.tr4")])
                self.assertEqual(proc.returncode, 0, proc.stderr)
                self.assert_picture(picture, 96)

    def make_folder(self):
        d = tempfile.mkdtemp(prefix="vx-gallery-")
        for demo in DEMOS:
            os.link(os.path.join(self.levels, demo), os.path.join(d, demo))
        os.mkdir(os.path.join(d, "more"))
        odd = 'more/<b>&x "y" 100%.tr2'
        os.link(os.path.join(self.levels, "demo.tr2"), os.path.join(d, odd))
        with open(os.path.join(d, "broken.tr4"), "wb") as f:
            f.write(b"TR4\0" + b"\xff" * 500)
        os.mkfifo(os.path.join(d, "pipe.tr4"))
        os.symlink("loop-b.phd", os.path.join(d, "loop-a.phd"))
        os.symlink("loop-a.phd", os.path.join(d, "loop-b.phd"))
        os.symlink(".", os.path.join(d, "here"))
        with zipfile.ZipFile(os.path.join(d, "pack.zip"), "w", zipfile.ZIP_DEFLATED) as z:
            z.write(os.path.join(self.levels, "demo.phd"), "LEVELS/FIRST.PHD")
        # A member that inflates to far more than its archive's size may take.
        with zipfile.ZipFile(os.path.join(d, "bomb.zip"), "w", zipfile.ZIP_DEFLATED) as z:
            z.writestr("bomb.tr4", b"TR4\0" + bytes(160 << 20))
        with open(os.path.join(d, "notes.txt"), "w") as f:
            f.write("not a level")
        shown = DEMOS + [odd, "pack.zip | LEVELS/FIRST.PHD"]
        problems = ["broken.tr4", "pipe.tr4", "loop-a.phd", "loop-b.phd", "here", "bomb.zip | bomb.tr4"]
        return d, shown, problems

    def check_page(self, page, pictures_expected, shown, problems, folder):
        with open(page, encoding="utf-8") as f:
            text = f.read()
        page_folder = os.path.dirname(os.path.abspath(page))
        cards = re.findall(r'<div class="card">(.*?)</div>\n</div>', text, re.S)
        self.assertEqual(len(cards), len(shown) + len(problems), text)
        names = {}
        for card in cards:
            name = html.unescape(re.search(r'<div class="name"><a href="[^"]*">(.*?)</a>', card).group(1))
            names[name] = card
            for link in re.findall(r'href="([^"]*)"', card):
                self.assertNotIn("://", link)
                self.assertFalse(link.startswith("/"), "links are relative: " + link)
                self.assertRegex(link, r"^[A-Za-z0-9._~/%-]*$", "links are percent-encoded")
                target = os.path.join(page_folder, urllib.parse.unquote(html.unescape(link)))
                self.assertTrue(os.path.lexists(target), "%s -> %s" % (link, target))
        for name in shown:
            self.assertIn(name, names)
            card = names[name]
            src = re.search(r'<img src="([^"]*)"', card)
            self.assertIsNotNone(src, name)
            self.assert_picture(os.path.join(page_folder, urllib.parse.unquote(html.unescape(src.group(1)))),
                                256)
            self.assertRegex(card, r"generation [1-5] &middot; \d+ rooms &middot; \d+ items", name)
        for name in problems:
            self.assertIn(name, names)
            self.assertIn('class="problem"', names[name], name)
            self.assertNotIn("<img", names[name], name)
        self.assertNotIn("<b>&x", text, "outside names are escaped")
        self.assertEqual(len(os.listdir(pictures_expected)), len(shown))

    def test_gallery_of_a_folder_with_every_kind_of_entry(self):
        folder, shown, problems = self.make_folder()
        out = tempfile.mkdtemp(prefix="vx-gallery-out-")
        proc = run(["--gallery", folder, os.path.join(out, "site")], timeout=300)
        self.assertEqual(proc.returncode, 0, proc.stderr)
        total = len(shown) + len(problems)
        counted = re.findall(r"^vantolex: (\d+)/(\d+) ", proc.stderr, re.M)
        self.assertEqual([int(n) for n, _ in counted], list(range(1, total + 1)), proc.stderr)
        self.assertTrue(all(int(t) == total for _, t in counted))
        self.check_page(os.path.join(out, "site", "index.html"), os.path.join(out, "site", "pictures"), shown,
                        problems, folder)

        # OUT.html: the pictures go beside the page.
        proc = run(["--gallery", folder, os.path.join(out, "levels.html")], timeout=300)
        self.assertEqual(proc.returncode, 0, proc.stderr)
        self.check_page(os.path.join(out, "levels.html"), os.path.join(out, "levels-pictures"), shown, problems,
                        folder)

    def test_gallery_of_what_is_not_a_folder_exits_1(self):
        out = tempfile.mkdtemp(prefix="vx-gallery-none-")
        for source in (os.path.join(self.levels, "demo.tr4"), os.path.join(out, "missing")):
            with self.subTest(source=source):
                proc = run(["--gallery", source, os.path.join(out, "page.html")], timeout=60)
                self.assertEqual(proc.returncode, 1, proc.stderr)
                self.assertFalse(os.path.exists(os.path.join(out, "page.html")))


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=2)
