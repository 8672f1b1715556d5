"""Shared helpers of the end-to-end tests: run the real vantolex binary on the current X display
(the tests run under xvfb-run), find its window, take screenshots of the root window with
ImageMagick's `import` and send real X input with xdotool."""
import ctypes
import ctypes.util
import functools
import os
import subprocess
import tempfile
import time

BUILD_DIR = os.environ.get("VX_BUILD_DIR", os.path.join(os.path.dirname(__file__), "..", "..", "build"))
SOURCE_DIR = os.environ.get("VX_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))
BINARY = os.path.join(BUILD_DIR, "vantolex")

TITLE_BAR_GREY = (0x5B, 0x5B, 0x5B)  # the title bar's grey


def run(args, **kwargs):
    """Runs vantolex to completion and returns the CompletedProcess (text output)."""
    return subprocess.run([BINARY] + list(args), capture_output=True, text=True, timeout=60, **kwargs)


class App:
    """A running vantolex window."""

    def __init__(self, args=(), cwd=None, env=None):
        self.cwd = cwd or tempfile.mkdtemp(prefix="vx-e2e-")
        full_env = dict(os.environ)
        # Each run keeps its settings (window place, recent list, panel layout) to itself unless
        # the test names a folder: one test's window must not move or resize the next one's.
        full_env["XDG_CONFIG_HOME"] = os.path.join(self.cwd, "config")
        full_env.update(env or {})
        self.stdout = open(os.path.join(self.cwd, "stdout.txt"), "w+")
        self.stderr = open(os.path.join(self.cwd, "stderr.txt"), "w+")
        self.proc = subprocess.Popen([BINARY] + list(args), cwd=self.cwd, env=full_env,
                                     stdout=self.stdout, stderr=self.stderr)
        self.window = None

    def wait_for_window(self, timeout=30.0):
        """Waits until the window is mapped and its title bar has been drawn; returns its id."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            if self.proc.poll() is not None:
                raise AssertionError("vantolex exited early with %s: %s" % (self.proc.returncode, self.errors()))
            ids = xdotool("search", "--onlyvisible", "--name", "^Vantolex( - .*)?$", check=False).split()
            if ids:
                self.window = ids[0]
                x, y, w, h = self.geometry()
                shot = screenshot()
                if shot.pixel(x + w // 2, y + 12) == TITLE_BAR_GREY:
                    return self.window
            time.sleep(0.2)
        raise AssertionError("no drawn Vantolex window within %.0f s" % timeout)

    def geometry(self):
        out = xdotool("getwindowgeometry", "--shell", self.window)
        values = dict(line.split("=", 1) for line in out.split())
        return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])

    def wait_geometry(self, predicate, timeout=10.0):
        """Waits until predicate((x, y, width, height)) holds; fails with the last geometry."""
        deadline = time.time() + timeout
        while True:
            g = self.geometry()
            if predicate(g):
                return g
            if time.time() > deadline:
                raise AssertionError("window geometry stayed %s" % (g,))
            time.sleep(0.2)

    def key(self, name):
        xdotool("windowfocus", "--sync", self.window, check=False)
        xdotool("key", name)

    def click(self, x, y, button=1):
        xdotool("mousemove", "--sync", str(x), str(y))
        xdotool("click", str(button))

    def drag(self, x0, y0, x1, y1, steps=8):
        xdotool("mousemove", "--sync", str(x0), str(y0))
        xdotool("mousedown", "1")
        for i in range(1, steps + 1):
            xdotool("mousemove", "--sync", str(x0 + (x1 - x0) * i // steps), str(y0 + (y1 - y0) * i // steps))
            time.sleep(0.05)
        time.sleep(0.2)
        xdotool("mouseup", "1")

    def wait_exit(self, timeout=5.0):
        """Returns the exit code, or None when the process is still running after `timeout`."""
        try:
            return self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            return None

    def errors(self):
        self.stderr.flush()
        self.stderr.seek(0)
        return self.stderr.read()

    def close(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        self.stdout.close()
        self.stderr.close()


def wait_until(predicate, timeout=20.0):
    """Polls `predicate` five times a second; True once it holds, False after `timeout` seconds."""
    deadline = time.time() + timeout
    while time.time() < deadline:
        if predicate():
            return True
        time.sleep(0.2)
    return False


def xdotool(*args, check=True):
    result = subprocess.run(["xdotool"] + list(args), capture_output=True, text=True, timeout=30)
    if check and result.returncode != 0:
        raise AssertionError("xdotool %s failed: %s" % (" ".join(args), result.stderr))
    return result.stdout


class _XImage(ctypes.Structure):
    """The head of Xlib's XImage, as far as the fields read here."""
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


class _Screen:
    """The root window of $DISPLAY, read through Xlib: a tenth of the time `import` takes, which
    matters to tests that poll the screen until it shows what they wait for."""

    def __init__(self, display_name):
        self.xlib = ctypes.CDLL(ctypes.util.find_library("X11"))
        self.xlib.XOpenDisplay.restype = ctypes.c_void_p
        self.xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.xlib.XDefaultRootWindow.restype = ctypes.c_ulong
        self.xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.xlib.XGetImage.restype = ctypes.POINTER(_XImage)
        self.xlib.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                        ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self.xlib.XFree.argtypes = [ctypes.c_void_p]
        self.xlib.XDisplayWidth.argtypes = self.xlib.XDisplayHeight.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.display = self.xlib.XOpenDisplay(display_name.encode())
        if not self.display:
            raise AssertionError("cannot open the X display %r" % display_name)
        self.root = self.xlib.XDefaultRootWindow(self.display)

    def grab(self):
        width, height = self.xlib.XDisplayWidth(self.display, 0), self.xlib.XDisplayHeight(self.display, 0)
        image = self.xlib.XGetImage(self.display, self.root, 0, 0, width, height, 0xFFFFFFFF, 2)  # ZPixmap
        if not image:
            raise AssertionError("XGetImage failed")
        head = image.contents
        if head.bits_per_pixel != 32 or head.byte_order != 0:
            raise AssertionError("unexpected screen format: %d bits, byte order %d"
                                 % (head.bits_per_pixel, head.byte_order))
        data = ctypes.string_at(head.data, head.bytes_per_line * head.height)
        stride = head.bytes_per_line
        # XDestroyImage is a macro over the image's own destroy function: free both parts.
        self.xlib.XFree(ctypes.c_void_p(head.data))
        self.xlib.XFree(ctypes.cast(image, ctypes.c_void_p))
        return Image(width, height, data, stride)


@functools.lru_cache(maxsize=None)
def _screen_of(display_name):
    """One connection per display, opened at its first screenshot (a test may start its own)."""
    return _Screen(display_name)


class Image:
    """An RGB picture of the screen: 32-bit little-endian pixels (blue, green, red, unused)."""

    def __init__(self, width, height, data, stride):
        self.width, self.height, self.data, self.stride = width, height, data, stride

    def pixel(self, x, y):
        i = y * self.stride + x * 4
        d = self.data
        return (d[i + 2], d[i + 1], d[i])

    def count(self, x0, y0, x1, y1, predicate):
        return sum(1 for y in range(y0, y1) for x in range(x0, x1) if predicate(self.pixel(x, y)))

    def ppm(self):
        rows = []
        for y in range(self.height):
            row = bytearray(self.data[y * self.stride:y * self.stride + self.width * 4])
            rgb = bytearray(self.width * 3)
            rgb[0::3], rgb[1::3], rgb[2::3] = row[2::4], row[1::4], row[0::4]
            rows.append(bytes(rgb))
        return b"P6\n%d %d\n255\n" % (self.width, self.height) + b"".join(rows)


def screenshot(path=None):
    """The whole screen; also written to `path` as PNG when given (handy when a test fails)."""
    shot = _screen_of(os.environ.get("DISPLAY", "")).grab()
    if path:
        subprocess.run(["convert", "ppm:-", path], input=shot.ppm(), timeout=30, check=True)
    return shot
