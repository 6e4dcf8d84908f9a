"""Paths handed over in environment variables keep every character: a disc
in a folder with blanks and non-ASCII letters (and a path over 260
characters), and a screenshot into such a folder (the SD card folder: test_sd_cards)."""
import os
import unittest

from harness import PortTestCase, picture_size, run_launcher, windows_path


class NonAsciiPaths(PortTestCase):
    def test_install_run_with_a_disc_in_a_non_ascii_folder(self):
        deep = "/".join(["dossier \u00e9t\u00e9 num\u00e9ro %d avec un nom assez long" % i for i in range(6)])
        self.port.write_disc("discs/%s/Mon disque \u00fc.iso" % deep)
        disc = windows_path(self.port.path("discs/%s/Mon disque \u00fc.iso" % deep))
        self.assertGreater(len(disc), 260)
        code = run_launcher(self.port, {"ZB_LAUNCHER_INSTALL": disc})
        self.assertEqual(code, 0, self.port.read("launcher_test.txt"))
        self.assertIn("arg: %s\n" % disc, self.port.read("standin_powershell.txt"))
        self.assertTrue(self.port.exists("baserom/Mon disque \u00fc.iso"))

    def test_screenshot_into_a_non_ascii_folder(self):
        os.makedirs(self.port.path("captures \u00e9t\u00e9"))
        picture = self.port.path("captures \u00e9t\u00e9/image \u00fc.png")
        code = run_launcher(self.port, {"ZB_LAUNCHER_SHOT": windows_path(picture)})
        self.assertEqual(code, 0)
        self.assertTrue(os.path.exists(picture))
        self.assertGreater(picture_size(picture)[0], 800)


if __name__ == "__main__":
    unittest.main()
