"""glTF export: --export writes a GLB of every generation's demo level and of one animated object
that the Khronos validator passes without an error or a warning and that assimp reads with the
counts the file and the level hold; bad usage, unreadable levels and unwritable paths fail as
they should; in the window left Ctrl + E writes the next numbered file each time and left
Ctrl + Shift + E the object of the edit mode's movables list."""
import json
import os
import re
import resource
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import unittest
import zlib

sys.path.insert(0, os.path.dirname(__file__))
import vxe2e  # noqa: E402

LEVELGEN = os.path.join(vxe2e.BUILD_DIR, "levelgen")
VALIDATE = os.path.join(os.path.dirname(__file__), "gltf_validate.js")
LEVELS = ["demo.phd", "demo.tub", "demo38.phd", "demo.tr2", "demo_tr3.tr2", "demo.tr4", "demo.trc"]


def read_glb(path):
    """The JSON chunk of a GLB, after checking the container's header and chunk lengths."""
    with open(path, "rb") as f:
        data = f.read()
    magic, version, length = struct.unpack_from("<4sII", data, 0)
    assert (magic, version, length) == (b"glTF", 2, len(data)), (magic, version, length, len(data))
    json_length, json_type = struct.unpack_from("<I4s", data, 12)
    assert json_type == b"JSON"
    return json.loads(data[20:20 + json_length])


def read_glb_png(path):
    """The first image of a GLB, checked chunk by chunk (every CRC, the pixels' inflated size):
    (width, height)."""
    with open(path, "rb") as f:
        data = f.read()
    json_length, = struct.unpack_from("<I", data, 12)
    model = json.loads(data[20:20 + json_length])
    binary = data[28 + json_length:]
    view = model["bufferViews"][model["images"][0]["bufferView"]]
    png = binary[view.get("byteOffset", 0):view.get("byteOffset", 0) + view["byteLength"]]
    assert png[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    at, idat, chunks = 8, b"", []
    while at < len(png):
        length, kind = struct.unpack_from(">I4s", png, at)
        body = png[at + 8:at + 8 + length]
        crc, = struct.unpack_from(">I", png, at + 8 + length)
        assert crc == zlib.crc32(kind + body), "bad CRC of %s" % kind
        chunks.append(kind)
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack_from(">IIBB", body)
            assert (depth, colour) == (8, 6), "not 8-bit RGBA"
        if kind == b"IDAT":
            idat += body
        at += 12 + length
    assert chunks[0] == b"IHDR" and chunks[-1] == b"IEND", chunks
    assert len(zlib.decompress(idat)) == height * (width * 4 + 1)
    return width, height


def validate(path):
    """The validator's report; fails the test when the validator cannot run."""
    result = subprocess.run(["node", VALIDATE, path], capture_output=True, text=True, timeout=120)
    if result.returncode == 2:
        raise AssertionError("the glTF validator did not run: " + result.stderr)
    return json.loads(result.stdout)


def assimp_counts(path):
    """Nodes, meshes and animations as assimp reads them, without its post-processing (which
    would merge meshes)."""
    out = subprocess.run(["assimp", "info", path, "-r"], capture_output=True, text=True, timeout=120).stdout
    counts = {}
    for key in ("Nodes", "Meshes", "Animations"):
        match = re.search(r"^%s:\s+(\d+)" % key, out, re.M)
        assert match, "assimp printed no %s count:\n%s" % (key, out)
        counts[key] = int(match.group(1))
    return counts


class ExportTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.levels = tempfile.mkdtemp(prefix="vx-export-")
        subprocess.run([LEVELGEN, "demo", cls.levels], check=True, capture_output=True, timeout=120)
        subprocess.run([LEVELGEN, "write", "tr4", os.path.join(cls.levels, "broken.tr4"), "--demo",
                        "--bad-indices"], check=True, capture_output=True, timeout=120)
        cls.out = tempfile.mkdtemp(prefix="vx-export-out-")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.levels, ignore_errors=True)
        shutil.rmtree(cls.out, ignore_errors=True)

    def level(self, name):
        return os.path.join(self.levels, name)

    def dump(self, name):
        return json.loads(vxe2e.run(["--dump", self.level(name)]).stdout)

    def assert_clean(self, path):
        report = validate(path)
        issues = report["issues"]
        self.assertEqual((issues["numErrors"], issues["numWarnings"]), (0, 0),
                         "%s: %s" % (path, json.dumps(issues["messages"][:5])))
        return report

    def assert_assimp_agrees(self, path, model):
        counts = assimp_counts(path)
        roots = len(model["scenes"][0]["nodes"])
        # assimp hangs several scene roots under a root node of its own, and makes one mesh of
        # every primitive.
        self.assertEqual(counts["Nodes"], len(model["nodes"]) + (1 if roots > 1 else 0), path)
        self.assertEqual(counts["Meshes"], sum(len(m["primitives"]) for m in model["meshes"]), path)
        self.assertEqual(counts["Animations"], len(model.get("animations", [])), path)

    def test_every_generation_exports_a_level_the_validator_and_assimp_accept(self):
        for name in LEVELS:
            with self.subTest(level=name):
                path = os.path.join(self.out, name + ".glb")
                result = vxe2e.run(["--export", path, self.level(name)])
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stderr, "")
                self.assert_clean(path)
                model = read_glb(path)
                self.assert_assimp_agrees(path, model)

                # A node per room, named by its index; a node per drawn item.
                level = self.dump(name)
                names = [n.get("name", "") for n in model["nodes"]]
                rooms = len(level["rooms"]) + len(level["roomsTRC"])
                self.assertEqual(len([n for n in names if re.fullmatch(r"room \d+", n)]), rooms)
                items = [i for i in level["items"] if i["movableIndex"] not in (-1, 0)]
                self.assertEqual(len([n for n in names if re.fullmatch(r"item \d+", n)]), len(items))
                self.assertEqual(len([n for n in names if n.startswith("character ")]), 1)
                # One embedded picture, in the binary chunk; meshes are used by their nodes.
                self.assertEqual(len(model["images"]), 1)
                self.assertEqual(model["images"][0]["mimeType"], "image/png")
                width, height = read_glb_png(path)
                pages = level["counts"]["texturePages"]
                self.assertGreaterEqual(width * height, 256 * 256 * pages)
                used = {n["mesh"] for n in model["nodes"] if "mesh" in n}
                self.assertEqual(used, set(range(len(model["meshes"]))))

    def test_an_object_exports_with_every_animation(self):
        for name in ["demo.phd", "demo_tr3.tr2", "demo.tr4", "demo.trc"]:
            with self.subTest(level=name):
                path = os.path.join(self.out, "object-" + name + ".glb")
                result = vxe2e.run(["--export", path, "--object", "0", self.level(name)])
                self.assertEqual(result.returncode, 0, result.stderr)
                report = self.assert_clean(path)
                model = read_glb(path)
                self.assert_assimp_agrees(path, model)
                movable = next(m for m in self.dump(name)["movables"] if m["objectId"] == 0)
                self.assertGreater(movable["animationCount"], 0)
                self.assertEqual(len(model["animations"]), movable["animationCount"])
                self.assertEqual(report["info"]["animationCount"], movable["animationCount"])
                for animation in model["animations"]:
                    paths = {c["target"]["path"] for c in animation["channels"]}
                    self.assertEqual(paths, {"rotation", "translation"})
                if name == "demo.tr4":  # the fourth generation names the object's type
                    self.assertTrue(model["animations"][0]["name"].endswith(" LARA"), model["animations"][0]["name"])

    def test_broken_references_are_skipped_and_counted(self):
        path = os.path.join(self.out, "broken.glb")
        result = vxe2e.run(["--export", path, self.level("broken.tr4")])
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertRegex(result.stderr, r"\d+ broken parts skipped")
        self.assert_clean(path)

    def test_bad_usage_unreadable_levels_and_unwritable_paths(self):
        good = self.level("demo.tr4")
        folder = tempfile.mkdtemp(dir=self.out)
        locked = tempfile.mkdtemp(dir=self.out)
        os.chmod(locked, 0o500)
        cases = [
            ("no level", ["--export", os.path.join(folder, "a.glb")], 2),
            ("no output", ["--export"], 2),
            ("object id not a number", ["--export", os.path.join(folder, "a.glb"), "--object", "x", good], 2),
            ("missing level", ["--export", os.path.join(folder, "a.glb"), self.level("none.tr4")], 1),
            ("no such object", ["--export", os.path.join(folder, "a.glb"), "--object", "9999", good], 1),
            ("output is a folder", ["--export", folder, good], 1),
            ("missing folder", ["--export", os.path.join(folder, "no", "a.glb"), good], 1),
        ]
        if os.geteuid() != 0:  # root writes anywhere
            cases.append(("unwritable folder", ["--export", os.path.join(locked, "a.glb"), good], 1))
        for name, args, code in cases:
            with self.subTest(name):
                result = vxe2e.run(args)
                self.assertEqual(result.returncode, code, result.stderr)
                self.assertTrue(result.stderr.startswith("vantolex: "), result.stderr)
        # A disk that fills: a file size limit stops the write part way (SIGXFSZ ignored, the
        # write fails with EFBIG instead).
        def small_files():
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            resource.setrlimit(resource.RLIMIT_FSIZE, (64 * 1024, 64 * 1024))
        full = vxe2e.run(["--export", os.path.join(folder, "full.glb"), good], preexec_fn=small_files)
        self.assertEqual(full.returncode, 1, full.stderr)
        self.assertIn("too large", full.stderr)
        # Nothing half-written is left behind.
        self.assertEqual(os.listdir(folder), [])
        self.assertEqual(os.listdir(locked), [])

    def exported(self, app):
        return sorted(f for f in os.listdir(app.cwd) if f.endswith(".glb"))

    def press_until(self, app, keys, count):
        """Presses `keys` until `count` files are there: a press can come before the level is
        in (or, for the object, before the view has eased into edit mode)."""
        for _ in range(20):
            app.key(keys)
            if vxe2e.wait_until(lambda: len(self.exported(app)) >= count, timeout=3):
                return
        self.fail("%s wrote no file: %s" % (keys, self.exported(app)))

    def test_ctrl_e_writes_the_next_number_each_press(self):
        app = vxe2e.App([self.level("demo.tr4")])
        try:
            app.wait_for_window()
            # Until the level is in, the press only says that there is nothing to export.
            self.press_until(app, "ctrl+e", 1)
            self.assertEqual(self.exported(app), ["demo_0000.glb"])
            self.press_until(app, "ctrl+e", 2)
            self.assertEqual(self.exported(app), ["demo_0000.glb", "demo_0001.glb"])
            for name in self.exported(app):
                self.assert_clean(os.path.join(app.cwd, name))
            self.assertEqual(len(read_glb(os.path.join(app.cwd, "demo_0001.glb")).get("animations", [])), 0)

            # Flying, the movables list's middle card is the character's: its animations go.
            app.key("Tab")
            self.press_until(app, "ctrl+shift+e", 3)
            self.assertEqual(self.exported(app)[-1], "demo_0002.glb")
            path = os.path.join(app.cwd, "demo_0002.glb")
            self.assert_clean(path)
            self.assertGreater(len(read_glb(path)["animations"]), 0)
        finally:
            app.close()


if __name__ == "__main__":
    unittest.main()
