"""A new user's first minutes: started without a level (and none at the default place) the view
says how to open one; left Ctrl + O opens the file browser, a typed path and Enter open the level
and the title names it, and it goes to the recent list under $XDG_CONFIG_HOME; a zip member given
on the command line loads; F3 shows its texture pages; settings files
that are no files, or far too large, cannot hold the window."""
import os
import subprocess
import sys
import tempfile
import unittest
import zipfile

sys.path.insert(0, os.path.dirname(__file__))
import vxe2e  # noqa: E402

BAR = 25


def bright(p):
    return min(p) > 200


class FirstContactTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.levels = tempfile.mkdtemp(prefix="vx first contact ")  # a blank in the path
        subprocess.run([os.path.join(vxe2e.BUILD_DIR, "levelgen"), "demo", cls.levels], check=True,
                       capture_output=True, timeout=120)

    def fresh_home(self):
        home = tempfile.mkdtemp(prefix="vx-home-")
        return home, {"HOME": home, "XDG_CONFIG_HOME": os.path.join(home, "config")}

    def title(self, app):
        return vxe2e.xdotool("getwindowname", app.window).strip()

    def test_hint_then_ctrl_o_opens_a_typed_path(self):
        home, env = self.fresh_home()
        app = vxe2e.App([], cwd=home, env=env)
        try:
            app.wait_for_window()
            x, y, w, h = app.geometry()
            # The hint: white letters across the middle of the otherwise black view.
            self.assertTrue(vxe2e.wait_until(
                lambda: vxe2e.screenshot().count(x + 100, y + BAR + 300, x + w - 100, y + BAR + 460, bright) > 2000))
            self.assertEqual(self.title(app), "Vantolex")
            self.assertNotIn("Cannot open", app.errors())

            # A click on the hint opens the browser (its blue title bar); Escape closes it and
            # leaves the program running.
            browser_blue = lambda p: p == (41, 74, 122)
            shown = lambda: vxe2e.screenshot().count(x, y + BAR, x + w, y + BAR + 80, browser_blue)
            app.click(x + w // 2, y + BAR + 380)
            self.assertTrue(vxe2e.wait_until(lambda: shown() > 1000))
            app.key("Escape")
            self.assertTrue(vxe2e.wait_until(lambda: shown() == 0))
            self.assertIsNone(app.proc.poll())

            app.key("ctrl+o")
            self.assertTrue(vxe2e.wait_until(lambda: shown() > 1000))
            path = os.path.join(self.levels, "demo_tr3.tr2")
            vxe2e.xdotool("key", "ctrl+a")
            vxe2e.xdotool("type", "--delay", "20", path)
            app.key("Return")
            self.assertTrue(vxe2e.wait_until(lambda: self.title(app) == "Vantolex - demo_tr3.tr2"), self.title(app))
            recent = os.path.join(env["XDG_CONFIG_HOME"], "vantolex", "recent")
            self.assertTrue(vxe2e.wait_until(lambda: os.path.exists(recent)))
            with open(recent) as f:
                self.assertIn(path, f.read().splitlines())
            self.assertFalse([n for n in os.listdir(home) if n.startswith("recent")], "nothing in the working folder")
        finally:
            app.close()

    def test_zip_member_on_the_command_line_and_its_texture_pages(self):
        home, env = self.fresh_home()
        archive = os.path.join(home, "pack of levels.zip")
        with zipfile.ZipFile(archive, "w", zipfile.ZIP_DEFLATED) as z:
            z.write(os.path.join(self.levels, "demo.tr4"), "levels/Demo.tr4")
        app = vxe2e.App([archive + "|levels/demo.tr4"], cwd=home, env=env)
        try:
            app.wait_for_window()
            self.assertTrue(vxe2e.wait_until(lambda: self.title(app) == "Vantolex - demo.tr4"), app.errors())
            x, y, w, h = app.geometry()
            app.key("F3")
            # The window "Textures" lists the member's pages: its first page, at the grid's first
            # place, shows the level's stone, brick and wood (many colours, not a plain fill).
            def page_shown():
                shot = vxe2e.screenshot()
                return len({shot.pixel(x + px, y + py) for px in range(28, 156, 4) for py in range(130, 258, 4)}) > 40
            self.assertTrue(vxe2e.wait_until(page_shown, timeout=20), "the level's first page in the Textures window")
        finally:
            app.close()

    def test_hostile_settings_files_cannot_hold_the_window(self):
        # The panels' settings as a FIFO (a plain open would wait for a writer for ever), a
        # folder, and 2,000,000 sections in 100 MB: the window shows its first frame and quits
        # on Escape, and says once on stderr what it ignored.
        def fifo(path):
            os.mkfifo(path)

        def folder(path):
            os.mkdir(path)

        def huge(path):
            with open(path, "w") as f:
                for start in range(0, 2000000, 100000):
                    f.write("".join("[Window][W%d]\nPos=60,60\nSize=400,300\nCollapsed=0\n\n" % i
                                    for i in range(start, start + 100000)))

        for name, make in (("fifo", fifo), ("folder", folder), ("huge", huge)):
            with self.subTest(ini=name):
                home, env = self.fresh_home()
                os.makedirs(os.path.join(env["XDG_CONFIG_HOME"], "vantolex"))
                ini = os.path.join(env["XDG_CONFIG_HOME"], "vantolex", "imgui.ini")
                make(ini)
                app = vxe2e.App([], cwd=home, env=env)
                try:
                    app.wait_for_window(timeout=15)
                    app.key("Escape")
                    self.assertEqual(app.wait_exit(5.0), 0, app.errors())
                    self.assertIn("vantolex: ignoring " + ini, app.errors())
                finally:
                    app.close()

    def test_missing_files_say_cannot_open(self):
        home, env = self.fresh_home()
        missing = os.path.join(home, "no such level.tr4")
        app = vxe2e.App([missing], cwd=home, env=env)
        try:
            app.wait_for_window()
            self.assertTrue(vxe2e.wait_until(lambda: "Cannot open " + missing + ": No such file or directory"
                                             in app.errors()), app.errors())
        finally:
            app.close()
        fifo = os.path.join(home, "pipe.tr4")
        os.mkfifo(fifo)
        for args in (["--info", fifo], ["--info", home + "/none.zip|a.tr4"], ["--dump", home]):
            r = vxe2e.run(args)
            self.assertEqual(r.returncode, 1, args)
            self.assertIn("Cannot open ", r.stderr)


if __name__ == "__main__":
    unittest.main()
