"""The window as a user meets it: the Direct3D failure box and its exit
code, the start page from ZB_LAUNCHER_PAGE, a resize that
renders at the new size, the title, the 900 x 620 minimum, and the size at
144 DPI. Sizes are asked for from inside Wine (tests/tools/window_tool.exe),
as a window manager's resize reaches a Windows program: X-side resizes never
pass through the window's limits, and Wine 10 without a window manager does
not pass them to the window at all."""
import os
import subprocess
import tempfile
import time
import unittest

from harness import BUILD_WIN, LauncherProcess, PortTestCase, VisibleLauncher, find_colour_boxes, picture_size, pixel, \
    restart_wine, windows_path

WINDOW_TOOL = os.path.join(BUILD_WIN, "tools", "window_tool.exe")
ACCENT_BAR = (242, 190, 60)


def xdotool(*args):
    return subprocess.run(["xdotool"] + list(args), capture_output=True, text=True).stdout.strip()


def resize(width, height):
    """Sizes the launcher's window through SetWindowPos; the size it got."""
    out = subprocess.run(["wine", WINDOW_TOOL, "size", "Zarvel Brimlet", str(width), str(height)],
                         capture_output=True, text=True, timeout=60)
    assert out.returncode == 0, "no shown launcher window to size (exit code %d)" % out.returncode
    return tuple(int(v) for v in out.stdout.split())


def close_the_box(process, timeout=30):
    """Closes the Direct3D error box (as its OK button does) once it shows;
    True when there was one to close."""
    deadline = time.time() + timeout
    closed = False
    while process.running() and time.time() < deadline:
        closed = subprocess.run(["wine", WINDOW_TOOL, "close-dialog", "Zarvel Brimlet"], stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL, timeout=60).returncode == 0 or closed
        time.sleep(1)
    return closed


def geometry(window):
    """(width, height) of the window as X sees it."""
    for line in xdotool("getwindowgeometry", window).splitlines():
        if "Geometry:" in line:
            width, height = line.split()[-1].split("x")
            return int(width), int(height)
    raise AssertionError("no geometry for %s" % window)


class Direct3DFailure(PortTestCase):
    port_options = {"banner": True}

    def test_no_device_gives_the_box_and_exit_code_one(self):
        # At the start, and after a loss at frame 5 when no new device comes:
        # the box waits for its OK (the launcher runs until it is closed).
        cases = [("no device at the start", {"ZB_TEST_NO_DIRECT3D": "1"}),
                 ("none made again after a loss", {"ZB_TEST_DEVICE_LOST_AT_FRAME": "5",
                                                   "ZB_TEST_NO_DIRECT3D": "recreate",
                                                   "ZB_LAUNCHER_SHOT": "never.png"})]
        self.port.write_disc("discs/disc.iso")
        for what, env in cases:
            with self.subTest(what):
                # An install run is asked for too: without a device nothing of it starts.
                env = dict(env, ZB_LAUNCHER_INSTALL=windows_path(self.port.path("discs/disc.iso")))
                process = LauncherProcess(self.port, env)
                self.addCleanup(process.kill)
                self.assertTrue(close_the_box(process), "no error box")
                self.assertEqual(process.wait(10), 1)
                self.assertFalse(self.port.exists("launcher_test.txt"))
                self.assertFalse(self.port.exists("standin_powershell.txt"))
                self.assertFalse(self.port.exists("never.png"))

    def test_a_lost_device_is_made_again(self):
        # Lost at frame 5, the run goes on to its picture at frame 20, banner included.
        picture = self.shot("after-loss.png", {"ZB_TEST_DEVICE_LOST_AT_FRAME": "5"})
        width, _ = picture_size(picture)
        self.assertNotEqual(pixel(picture, width - 3, 2)[:3], (40, 120, 220))  # not the gradient
        self.assertEqual(pixel(picture, 100, 400)[:3], (14, 17, 27))  # the sidebar


class StartPage(PortTestCase):
    def test_page_values(self):
        # The accent bar marks the current entry: Play at y 130, Update would be the 7th row.
        cases = [("9", None), ("-2", 0), ("letters", 0), ("4", 4), ("", 0)]
        for value, entry in cases:
            with self.subTest(value=value):
                picture = self.shot("page.png", {"ZB_LAUNCHER_PAGE": value})
                rows = [i for i in range(7) if pixel(picture, 2, 130 + 40 * i + 20)[:3] == ACCENT_BAR]
                if entry is None:
                    # Page 6 without a newer release: no entry is marked, the page says so.
                    self.assertEqual(rows, [])
                else:
                    self.assertEqual(rows, [entry])


class WindowBehaviour(PortTestCase):
    def test_minimum_size_resize_and_title(self):
        launcher = VisibleLauncher(self.port)
        self.addCleanup(launcher.kill)
        self.assertEqual(xdotool("getwindowname", launcher.window), "Zarvel Brimlet")
        width, height = geometry(launcher.window)
        for asked, got in (((400, 300), (900, 620)), ((1000, 500), (1000, 620)), ((950, 700), (950, 700))):
            self.assertEqual(resize(*asked), got, asked)
        resize(1100, 700)
        self.wait_until_drawn_narrower_than(launcher, width)

    def wait_until_drawn_narrower_than(self, launcher, width, timeout=15):
        """Until the window is narrower than `width` and the footer's main
        button sits at its new right and bottom edges: a frame was rendered
        into buffers of the new size."""
        picture = tempfile.mktemp(suffix=".png")
        self.addCleanup(lambda: os.path.exists(picture) and os.remove(picture))

        def drawn_at_the_new_size():
            launcher.shot(picture)
            shot_width, shot_height = picture_size(picture)
            buttons = find_colour_boxes(picture, (156, 125, 51), (shot_width - 260, shot_height - 70, shot_width,
                                                                    shot_height), tolerance=40)
            return shot_width < width and buttons and buttons[-1][2] > shot_width - 40
        self.wait_for(drawn_at_the_new_size, "a frame at the new size", timeout)

    def test_a_resize_that_leaves_no_render_target(self):
        # The first 40 tries after the resize fail (the loop tries every 50 ms):
        # nothing is drawn for about two seconds, then the frame comes back at
        # the new size.
        launcher = VisibleLauncher(self.port, {"ZB_TEST_TARGET_REFUSALS": "40"})
        self.addCleanup(launcher.kill)
        width, _ = geometry(launcher.window)
        resize(1000, 700)
        self.wait_until_drawn_narrower_than(launcher, width)
        self.assertTrue(launcher.process.running(), "the launcher ended without a render target")


class HighDpi(PortTestCase):
    def set_dpi(self, dpi):
        subprocess.run(["wine", "reg", "add", r"HKCU\Control Panel\Desktop", "/v", "LogPixels", "/t", "REG_DWORD",
                        "/d", str(dpi), "/f"], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def restore_dpi(self):
        self.set_dpi(96)
        restart_wine()  # Wine's helpers keep the DPI they started with

    def test_window_at_144_dpi_fits_the_work_area(self):
        self.set_dpi(144)
        self.addCleanup(self.restore_dpi)
        picture = self.shot("dpi.png")
        width, height = picture_size(picture)
        # 1920 x 1230 is cut to the 1600 x 1000 screen's work area; the client area is what is left.
        self.assertGreater(width, 1280)
        self.assertLessEqual(width, 1600)
        self.assertLessEqual(height, 1000)
        # Everything is 1.5 times larger: the sidebar ends at 330 instead of 220.
        self.assertNotEqual(pixel(picture, 300, 400)[:3], pixel(picture, 340, 400)[:3])


if __name__ == "__main__":
    unittest.main()
