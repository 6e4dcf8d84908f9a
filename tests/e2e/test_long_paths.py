"""A disc image picked at a path of 300 characters, through folders with
non-ASCII names: the disc check reads it (no red line), and a wrong file at
the same depth is told apart (the red line shows), so the check did run."""
import os
import re
import subprocess
import unittest

from disc_image import gamecube_image
from harness import PortTestCase, VisibleLauncher, centre, colour_runs, find_colour_boxes, windows_path

BUTTON = (38, 46, 71)                 # "Select disc..."
LEFT_COLUMN = (240, 280, 700, 725)    # the Play page's left column
ERROR_TEXT = (242, 115, 102)          # the theme's error colour
PAGE_AND_FOOTER = (240, 280, 1280, 800)


def wine_version():
    return subprocess.run(["wine", "--version"], capture_output=True, text=True).stdout.strip()


def gamecube_header(game_id=b"K4WM2T"):
    return gamecube_image(game_id)[0]


class LongDiscPath(PortTestCase):
    def deep_folder(self, length):
        """A folder inside the port whose Windows path is about `length` characters."""
        folder = self.port.path("discs")
        index = 0
        while len(windows_path(folder)) < length - 20:
            folder = os.path.join(folder, "d\u00e9p\u00f4t %02d \u65e5\u672c" % index)
            index += 1
        os.makedirs(folder)
        return folder

    def pick(self, launcher, path):
        first = launcher.shot(self.port.path("before-pick.png"))
        select_disc = find_colour_boxes(first, BUTTON, LEFT_COLUMN)
        self.assertTrue(select_disc)
        launcher.choose_disc(centre(select_disc[0]), windows_path(path))

    def red_pixels(self, launcher, name):
        return colour_runs(self.keep(launcher, name), ERROR_TEXT, PAGE_AND_FOOTER, tolerance=25, min_run=1)

    @unittest.skipIf(re.match(r"wine-(8|10)\.", wine_version()),
                     "Wine's own file dialog (comdlg32, Wine 8 and 10 alike) crashes on a typed path past 260 "
                     "characters; the Windows unit tests FileDialog.PathsOfAnyLengthComeBackWhole (the dialog's "
                     "record) and Platform.FilesPastTwoHundredSixtyCharactersThroughEveryCall cover the launcher's "
                     "side under Wine")
    def test_a_disc_at_a_300_character_path_is_read(self):
        folder = self.deep_folder(300)
        disc = os.path.join(folder, "Zarvel Brimlet \u00e9dition.iso")
        wrong = os.path.join(folder, "not a disc.iso")
        with open(disc, "wb") as f:
            f.write(gamecube_header())
        with open(wrong, "wb") as f:
            f.write(b"RVZ\x01" + b"\0" * 4092)
        self.assertGreaterEqual(len(windows_path(disc)), 300)
        launcher = VisibleLauncher(self.port)
        self.addCleanup(launcher.kill)

        self.pick(launcher, disc)
        self.assertEqual(self.red_pixels(launcher, "long-path-disc.png"), [])
        self.pick(launcher, wrong)
        self.wait_for(lambda: self.red_pixels(launcher, "long-path-wrong.png"), "the red line of a wrong disc", 10)


if __name__ == "__main__":
    unittest.main()
