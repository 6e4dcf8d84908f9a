"""Start-up, window and the screenshot run of the real launcher exe."""
import os
import unittest

from harness import PortTestCase, Port, pixel, picture_size, run_launcher, windows_path

CLEAR = (20, 24, 36, 255)


class ScreenshotRun(PortTestCase):
    def test_picture_has_the_window_size_and_opaque_clear_colour(self):
        picture = self.shot()
        width, height = picture_size(picture)
        # 1280 x 820 outer size, minus the frame: the client area.
        self.assertTrue(1000 < width <= 1280 and 600 < height <= 820, (width, height))
        # The window's own background shows in the page margin and the footer.
        for x, y in [(width - 10, 300), (width - 3, height - 3), (width // 2, height - 3)]:
            self.assertEqual(pixel(picture, x, y), CLEAR)
        # A run that edits nothing creates no configuration file.
        self.assertFalse(self.port.exists("saves"))
        self.assertFalse(self.port.exists("mods/mods.ini"))

    def test_absolute_picture_path_outside_the_port_folder(self):
        target = os.path.join(self.port.root, "elsewhere", "x.png")
        os.makedirs(os.path.dirname(target))
        code = run_launcher(self.port, {"ZB_LAUNCHER_SHOT": windows_path(target)})
        self.assertEqual(code, 0)
        width, height = picture_size(target)
        self.assertEqual(pixel(target, width - 3, height - 3), CLEAR)

    def test_unwritable_picture_path_still_ends_the_run(self):
        code = run_launcher(self.port, {"ZB_LAUNCHER_SHOT": "no\\such\\folder\\x.png"})
        self.assertEqual(code, 0)
        self.assertFalse(self.port.exists("no"))


class StartUp(PortTestCase):
    def test_old_executable_is_deleted_at_start(self):
        self.port.write("ZarvelBrimletLauncher.exe.old", "left by an update")
        self.shot()
        self.assertFalse(self.port.exists("ZarvelBrimletLauncher.exe.old"))

    def test_root_found_two_levels_up(self):
        # exe in build\launcher, setup\setup.ps1 in the port folder: files are
        # named below the port folder, so a relative picture lands there.
        # Started from the exe's own folder: a launcher that took that folder
        # as the port would put the picture beside itself.
        exe = self.port.path("build/launcher/ZarvelBrimletLauncher.exe")
        os.makedirs(os.path.dirname(exe))
        os.rename(self.port.exe, exe)
        code = run_launcher(self.port, {"ZB_LAUNCHER_SHOT": "up.png"}, exe=exe, cwd=os.path.dirname(exe))
        self.assertEqual(code, 0)
        self.assertTrue(self.port.exists("up.png"))
        self.assertFalse(os.path.exists(self.port.path("build/launcher/up.png")))

    def test_no_setup_script_runs_from_the_exe_folder(self):
        os.remove(self.port.path("setup/setup.ps1"))
        self.shot("here.png")
        self.assertTrue(self.port.exists("here.png"))


if __name__ == "__main__":
    unittest.main()
