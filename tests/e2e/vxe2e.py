"""Shared helpers of the end-to-end tests: run the real vantolex binary on the current X display
(the tests run under xvfb-run), find its window, take screenshots of the root window with
ImageMagick's `import` and send real X input with xdotool."""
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


class Image:
    """An RGB picture read from a binary PPM."""

    def __init__(self, data):
        fields = []
        pos = 0
        while len(fields) < 4:  # magic, width, height, maximum
            while data[pos:pos + 1].isspace():
                pos += 1
            if data[pos:pos + 1] == b"#":
                pos = data.index(b"\n", pos) + 1
                continue
            end = pos
            while not data[end:end + 1].isspace():
                end += 1
            fields.append(data[pos:end])
            pos = end
        if fields[0] != b"P6" or int(fields[3]) != 255:
            raise ValueError("not an 8-bit P6 picture")
        self.width, self.height = int(fields[1]), int(fields[2])
        self.pixels = data[pos + 1:]

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.pixels[i:i + 3])

    def count(self, x0, y0, x1, y1, predicate):
        return sum(1 for y in range(y0, y1) for x in range(x0, x1) if predicate(self.pixel(x, y)))


def screenshot(path=None):
    """The whole screen; also written to `path` as PNG when given (handy when a test fails)."""
    data = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"], capture_output=True,
                          timeout=30, check=True).stdout
    if path:
        subprocess.run(["convert", "ppm:-", path], input=data, timeout=30, check=True)
    return Image(data)
