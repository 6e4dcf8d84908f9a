"""The installer page of the Switch and Android modes: screenshots of the
form, and an install by real input (xdotool) with the file dialog, a test SD
drive in the Switch mode, and the licence box in the Android mode."""
import os
import subprocess
import tempfile
import time
import unittest

from harness import PortTestCase, VisibleLauncher, centre, colour_runs, find_colour_boxes, windows_path
from test_sd_cards import PREFIX, TestDrives

BUTTON = (38, 46, 71)      # buttons and check boxes
PRIMARY = (235, 184, 61)   # the footer's main button, enabled
LEFT_COLUMN = (240, 280, 740, 725)
RIGHT_COLUMN = (760, 280, 1280, 725)
FOOTER = (900, 735, 1280, 800)
OK_TEXT = (115, 217, 128)  # the "ok" text colour: the connected phone's line


def gamecube_disc(port, name):
    """A small image of Zarvel Brimlet (USA) with a sound structure."""
    port.write_disc(name)
    return windows_path(port.path(name))


class InstallPageShots(PortTestCase):
    def test_form_in_both_modes(self):
        for mode in ("switch", "android"):
            with self.subTest(mode=mode):
                picture = self.shot("install-%s-0.png" % mode, {"ZB_INSTALLER": mode})
                # "Select disc..." leads the left column; the icon choices fill the right one.
                left = find_colour_boxes(picture, BUTTON, LEFT_COLUMN)
                right = find_colour_boxes(picture, BUTTON, RIGHT_COLUMN)
                self.assertGreaterEqual(len(left), 2, left)
                self.assertGreaterEqual(len(right), 1, right)


class AndroidPhoneCheck(PortTestCase):
    """The Android page asks adb (here its stand-in, on the PATH) whether a
    phone is connected, hidden, and says so before the long build."""

    def phone_line_in_ok_colour(self, env, name):
        env = dict(env, ZB_INSTALLER="android")
        launcher = VisibleLauncher(self.port, env, timeout=120, title="^Zarvel Brimlet - Android installer$")
        self.addCleanup(launcher.kill)
        self.wait_for(lambda: self.port.exists("standin_adb.txt"), "the phone check", 30)
        time.sleep(1.0)  # its answer is on the page in the frame after it ends
        picture = self.keep(launcher, name)
        launcher.kill()
        return bool(colour_runs(picture, OK_TEXT, LEFT_COLUMN, tolerance=30, min_run=2))

    def test_the_page_says_whether_a_phone_is_connected(self):
        self.assertFalse(self.phone_line_in_ok_colour({}, "android-no-phone.png"), "a phone was seen")
        self.assertEqual(self.port.read("standin_adb.txt").count("command: "), 1)
        self.assertTrue(self.port.read("standin_adb.txt").rstrip().endswith('adb.exe" devices'),
                        self.port.read("standin_adb.txt"))
        self.assertTrue(self.phone_line_in_ok_colour({"ZB_STANDIN_ADB_DEVICES": "R58N12345X:device"},
                                                     "android-phone.png"), "the connected phone is not named")


@unittest.skipUnless(PREFIX, "needs WINEPREFIX (scripts/test.sh sets it)")
class InstallByRealInput(PortTestCase):
    def build(self, launcher):
        """BUILD AND INSTALL, then the run's end (the right column loses its check boxes)."""
        launcher.click(*launcher.wait_for_box(PRIMARY, FOOTER, timeout=20))
        self.wait_for(lambda: self.port.exists("setup.log"), "the setup's end")
        picture = tempfile.mktemp(suffix=".png")
        self.wait_for(lambda: not find_colour_boxes(launcher.shot(picture), BUTTON, RIGHT_COLUMN), "the NEXT column")
        os.remove(picture)

    def test_switch_install_to_a_test_card(self):
        drives = TestDrives([("s", "floppy", ["atmosphere"])])
        self.addCleanup(drives.remove)
        disc = gamecube_disc(self.port, "discs/My Disc \u00e9t\u00e9.iso")
        launcher = VisibleLauncher(self.port, {"ZB_INSTALLER": "switch", "ZB_STANDIN_STEP_MS": "200"}, timeout=120,
                                   title="^Zarvel Brimlet - Switch installer$")
        self.addCleanup(launcher.kill)
        first = find_colour_boxes(self.keep(launcher, "install-switch-0.png"), BUTTON, LEFT_COLUMN)
        launcher.choose_disc(centre(first[0]), disc)
        launcher.wait_for_box(PRIMARY, FOOTER, timeout=20)  # BUILD AND INSTALL enabled
        self.keep_for_the_eye(launcher, "install-switch-disc-chosen.png")
        self.build(launcher)
        self.keep_for_the_eye(launcher, "install-switch-2.png")
        command = self.port.read("standin_powershell.txt").splitlines()[0]
        self.assertEqual(command, 'command: powershell.exe -NoProfile -ExecutionPolicy Bypass -File "%s" -Yes '
                                  '-Iso "%s" -Target switch -Sd "S:\\." -CopyIso yes -HomeIcon no'
                         % ("setup\\setup.ps1", disc))
        self.assertTrue(os.path.exists(os.path.join(drives.root, "s", "switch", "zarvelbrimlet", "zarvelbrimlet.nro")))

    def test_android_install_after_the_licence(self):
        disc = gamecube_disc(self.port, "discs/game.iso")
        launcher = VisibleLauncher(self.port, {"ZB_INSTALLER": "android"}, timeout=120,
                                   title="^Zarvel Brimlet - Android installer$")
        self.addCleanup(launcher.kill)
        boxes = find_colour_boxes(self.keep(launcher, "install-android-0.png"), BUTTON, LEFT_COLUMN)
        launcher.choose_disc(centre(boxes[0]), disc)
        # The form is taller than the page at this window size: scroll to its end.
        subprocess.run(["xdotool", "mousemove", "--window", launcher.window, "480", "500"], check=True)
        subprocess.run(["xdotool", "click", "--repeat", "5", "--delay", "100", "5"], check=True)

        def licence_box():
            # The licence box starts a row at the left edge with "Read it" beside it.
            boxes = find_colour_boxes(self.keep(launcher, "install-android-scrolled.png"), BUTTON, LEFT_COLUMN)
            return next((box for box in boxes if box[0] < boxes[0][0] + 5 and
                         any(other[0] > box[2] and abs(other[1] - box[1]) < 10 for other in boxes)), None)
        self.wait_for(licence_box, "the licence box, scrolled into view", 10)
        licence = licence_box()
        # Disc chosen, licence not yet accepted: BUILD AND INSTALL cannot be pressed.
        before = self.keep(launcher, "install-android-before-licence.png")
        self.assertEqual(find_colour_boxes(before, PRIMARY, FOOTER), [], "BUILD AND INSTALL before the licence")
        launcher.click(*centre(licence))
        self.keep_for_the_eye(launcher, "install-android-ready.png")
        self.build(launcher)
        self.keep_for_the_eye(launcher, "install-android-2.png")
        command = self.port.read("standin_powershell.txt").splitlines()[0]
        self.assertIn('-Iso "%s" -Target android -AcceptAndroidSdkLicense' % disc, command)


if __name__ == "__main__":
    unittest.main()
