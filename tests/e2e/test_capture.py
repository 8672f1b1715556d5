"""Capture in the real window: F11 saves a BMP of what the window shows, F9/F10 record AVI
files that ffprobe reads with the codec, rate and frame count expected (a raw one decoding to
the picture the screenshot holds, upright), and --snapshot writes PNG when asked."""
import json
import os
import struct
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import vxe2e  # noqa: E402

LEVELGEN = os.path.join(vxe2e.BUILD_DIR, "levelgen")
BAR = 25  # title bar rows above the 3D view


def read_bmp(path):
    with open(path, "rb") as f:
        data = f.read()
    assert data[:2] == b"BM", "not a BMP"
    offset, = struct.unpack_from("<I", data, 10)
    header, width, height, planes, bits, compression = struct.unpack_from("<IiiHHI", data, 14)
    assert (header, planes, bits, compression) == (40, 1, 32, 0)
    assert height > 0, "rows must be bottom-up"

    def pixel(x, y):  # y from the top
        i = offset + ((height - 1 - y) * width + x) * 4
        return data[i + 2], data[i + 1], data[i]
    return width, height, pixel


def ffprobe(path):
    out = subprocess.run(["ffprobe", "-v", "error", "-count_packets", "-select_streams", "v:0", "-show_entries",
                          "stream=codec_name,r_frame_rate,nb_read_packets,width,height", "-of", "json", path],
                         capture_output=True, text=True, timeout=60, check=True).stdout
    return json.loads(out)["streams"][0]


def first_frame(path):
    """The first frame of a video as ffmpeg decodes it: (width, height, pixel(x, y from the top))."""
    ppm = subprocess.run(["ffmpeg", "-v", "error", "-i", path, "-frames:v", "1", "-f", "image2pipe", "-c:v", "ppm",
                          "-"], capture_output=True, timeout=60, check=True).stdout
    magic, width, height, depth, data = ppm.split(maxsplit=4)
    assert (magic, depth) == (b"P6", b"255"), "not a binary PPM"
    width, height = int(width), int(height)

    def pixel(x, y):
        i = (y * width + x) * 3
        return data[i], data[i + 1], data[i + 2]
    return width, height, pixel


def grid_agreement(size, a, b, flip_b=False):
    """The share of a grid of points (the status line's rows left out) where two pictures agree."""
    width, height = size
    same = total = 0
    for gy in range(1, 8):
        for gx in range(1, 10):
            px, py = gx * width // 10, gy * height // 10
            p, q = a(px, py), b(px, height - 1 - py if flip_b else py)
            total += 1
            same += all(abs(p[i] - q[i]) <= 24 for i in range(3))
    return same / total


class CaptureTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.levels = tempfile.mkdtemp(prefix="vx-capture-levels-")
        subprocess.run([LEVELGEN, "demo", cls.levels], check=True, capture_output=True, timeout=120)
        # Without its character the view holds still, so a screenshot can be compared with the screen.
        subprocess.run([LEVELGEN, "write", "tr4", os.path.join(cls.levels, "still.tr4"), "--demo", "--no-items"],
                       check=True, capture_output=True, timeout=120)

    def start(self, *args, level="demo.tr4"):
        app = vxe2e.App(list(args) + [os.path.join(self.levels, level)])
        self.addCleanup(app.close)
        app.wait_for_window()
        time.sleep(2.0)  # the level's pages are in
        return app

    def files(self, app, prefix):
        return sorted(f for f in os.listdir(app.cwd) if f.startswith(prefix))

    def test_f11_saves_what_the_window_shows(self):
        app = self.start(level="still.tr4")
        open(os.path.join(app.cwd, "ScreenShot_0000.bmp"), "wb").close()  # taken: the next number follows
        app.key("F11")
        self.assertTrue(vxe2e.wait_until(lambda: "ScreenShot_0001.bmp" in self.files(app, "ScreenShot")))
        time.sleep(0.5)
        width, height, pixel = read_bmp(os.path.join(app.cwd, "ScreenShot_0001.bmp"))
        x, y, w, h = app.geometry()
        self.assertEqual((width, height), (w, h - BAR))
        screen = vxe2e.screenshot()
        # Compare a grid of points; the status line (bottom left) changes after the key.
        same = total = 0
        for gy in range(1, 8):
            for gx in range(1, 10):
                px, py = gx * width // 10, gy * height // 10
                a, b = pixel(px, py), screen.pixel(x + px, y + BAR + py)
                total += 1
                same += all(abs(a[i] - b[i]) <= 24 for i in range(3))
        self.assertGreaterEqual(same, total * 0.85, "screenshot differs from the window")

    def test_raw_recording_plays_upright(self):
        app = self.start("--video-codec", "raw", level="still.tr4")
        app.key("F9")
        time.sleep(1.0)
        app.key("F9")
        self.assertTrue(vxe2e.wait_until(lambda: self.files(app, "VideoCapture") == ["VideoCapture_0000.avi"]))
        app.key("F11")
        self.assertTrue(vxe2e.wait_until(lambda: self.files(app, "ScreenShot") == ["ScreenShot_0000.bmp"]))
        time.sleep(0.5)
        shot_w, shot_h, shot = read_bmp(os.path.join(app.cwd, "ScreenShot_0000.bmp"))
        width, height, frame = first_frame(os.path.join(app.cwd, "VideoCapture_0000.avi"))
        self.assertEqual((width, height), (shot_w, shot_h))
        self.assertGreaterEqual(grid_agreement((width, height), frame, shot), 0.85,
                                "the recording's frame differs from the screenshot")
        # The view is not the same upside down, so a flipped recording could not pass the check above.
        self.assertLess(grid_agreement((width, height), frame, shot, flip_b=True), 0.85)

    def test_f9_records_about_two_seconds_and_f10_stops_a_30_fps_recording(self):
        app = self.start()
        app.key("F9")
        time.sleep(2.0)
        app.key("F9")
        self.assertTrue(vxe2e.wait_until(lambda: self.files(app, "VideoCapture") == ["VideoCapture_0000.avi"]))
        time.sleep(1.0)
        info = ffprobe(os.path.join(app.cwd, "VideoCapture_0000.avi"))
        self.assertEqual(info["codec_name"], "mjpeg")
        self.assertEqual(info["r_frame_rate"], "30/1")
        frames = int(info["nb_read_packets"])
        # About two seconds at 30 a second; the software renderer may run below 60 frames.
        self.assertGreater(frames, 10)
        self.assertLess(frames, 120)
        # F9 starts a 30 fps recording, F10 stops it, F10 again starts a 60 fps one.
        app.key("F9")
        time.sleep(0.5)
        app.key("F10")
        time.sleep(0.5)
        app.key("F10")
        time.sleep(1.0)
        app.key("F10")
        time.sleep(1.0)
        self.assertEqual(self.files(app, "VideoCapture"),
                         ["VideoCapture_0000.avi", "VideoCapture_0001.avi", "VideoCapture_0002.avi"])
        self.assertEqual(ffprobe(os.path.join(app.cwd, "VideoCapture_0002.avi"))["r_frame_rate"], "60/1")
        # Closing the window while recording still leaves a playable file.
        app.key("F9")
        time.sleep(1.0)
        app.key("Escape")
        self.assertEqual(app.wait_exit(10), 0)
        self.assertGreater(int(ffprobe(os.path.join(app.cwd, "VideoCapture_0003.avi"))["nb_read_packets"]), 0)

    def test_h264_recording(self):
        app = self.start("--video-codec", "h264")
        app.key("F10")
        time.sleep(1.5)
        app.key("F10")
        self.assertTrue(vxe2e.wait_until(lambda: self.files(app, "VideoCapture") == ["VideoCapture_0000.avi"]))
        time.sleep(1.0)
        info = ffprobe(os.path.join(app.cwd, "VideoCapture_0000.avi"))
        self.assertEqual(info["codec_name"], "h264")
        self.assertEqual(info["r_frame_rate"], "60/1")
        self.assertGreater(int(info["nb_read_packets"]), 5)

    def test_bad_codec_is_bad_usage_and_snapshot_writes_png(self):
        result = vxe2e.run(["--video-codec", "divx", "x.tr4"])
        self.assertEqual(result.returncode, 2)
        self.assertIn("divx", result.stderr)
        out = os.path.join(tempfile.mkdtemp(prefix="vx-png-"), "view.png")
        result = vxe2e.run(["--snapshot", out, "--size", "320x240", os.path.join(self.levels, "demo.tr4")])
        self.assertEqual(result.returncode, 0, result.stderr)
        identify = subprocess.run(["identify", "-format", "%m %w %h", out], capture_output=True, text=True,
                                  timeout=30, check=True).stdout
        self.assertEqual(identify.strip(), "PNG 320 240")


if __name__ == "__main__":
    unittest.main()
