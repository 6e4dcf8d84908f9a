"""Switch SD card discovery on drives made in the Wine prefix: a dosdevices
link per letter pointing at a temporary folder, and its type in Wine's
registry (HKLM\\Software\\Wine\\Drives: "floppy" is removable, "hd" fixed)."""
import os
import shutil
import subprocess
import tempfile
import time
import unittest

from harness import BUILD_WIN, STANDINS, restart_wine, run_windows_unit_tests, windows_path

PREFIX = os.environ.get("WINEPREFIX", "")
DRIVES_KEY = r"HKLM\Software\Wine\Drives"


def wine_reg(*args, check=True):
    return subprocess.run(["wine", "reg"] + list(args), check=check, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL, timeout=60).returncode


class TestDrives:
    """Makes drives; removes them (and restarts Wine's mount manager) at the end."""

    def __init__(self, drives):
        self.root = tempfile.mkdtemp(prefix="zb_drives_")
        self.letters = []
        for letter, kind, folders in drives:
            target = os.path.join(self.root, letter)
            os.makedirs(target)
            for folder in folders:
                os.makedirs(os.path.join(target, folder))
            link = os.path.join(PREFIX, "dosdevices", letter + ":")
            if os.path.lexists(link):
                os.remove(link)
            os.symlink(target, link)
            wine_reg("add", DRIVES_KEY, "/v", letter + ":", "/d", kind, "/f")
            self.letters.append(letter)
        restart_wine()

    def remove(self):
        for letter in self.letters:
            link = os.path.join(PREFIX, "dosdevices", letter + ":")
            if os.path.lexists(link):
                os.remove(link)
            # Seen to fail now and then while Wine's helpers restart: retry,
            # and let a left value be (its drive link is gone already).
            for _ in range(3):
                if wine_reg("delete", DRIVES_KEY, "/v", letter + ":", "/f", check=False) == 0:
                    break
                time.sleep(1)
        shutil.rmtree(self.root, ignore_errors=True)
        restart_wine()


@unittest.skipUnless(PREFIX, "needs WINEPREFIX (scripts/test.sh sets it)")
class SdCardDiscovery(unittest.TestCase):
    def test_removable_and_fixed_drives(self):
        drives = TestDrives([
            ("m", "hd", ["switch"]),            # fixed with only switch: not a card
            ("n", "floppy", ["switch"]),        # removable with switch: a card
            ("p", "hd", ["atmosphere"]),        # fixed with atmosphere: a card
            ("q", "floppy", []),                # removable, empty: not a card
            ("r", "cdrom", ["atmosphere"]),     # optical: skipped
        ])
        self.addCleanup(drives.remove)
        code, text = run_windows_unit_tests(
            "SdCardDrives.*", dict(os.environ, ZB_TEST_SD_EXPECT="N:\\,P:\\", WINEPATH=windows_path(STANDINS)))
        self.assertEqual(code, 0, text)
        self.assertIn("1 test", text)
        self.assertNotIn("SKIPPED", text)



@unittest.skipUnless(PREFIX, "needs WINEPREFIX (scripts/test.sh sets it)")
class SwitchInstallToTestCard(unittest.TestCase):
    def test_install_run_copies_to_the_card(self):
        """To a removable drive (S:) and to a card folder with non-ASCII
        letters given as ZB_INSTALLER_SD: the -Sd argument and the files."""
        from harness import Port, run_launcher
        drives = TestDrives([("s", "floppy", ["atmosphere"])])
        self.addCleanup(drives.remove)
        cases = [
            ("a removable drive", lambda port: "S:\\", '-Sd "S:\\."',
             lambda port: os.path.join(drives.root, "s")),
            ("a non-ASCII card folder", self.card_folder, None,
             lambda port: port.path("carte SD \u00e9t\u00e9")),
        ]
        for what, card_of, sd_argument, card_root in cases:
            with self.subTest(what):
                port = Port()
                self.addCleanup(port.remove)
                port.write_disc("disc.iso")
                disc = windows_path(port.path("disc.iso"))
                card = card_of(port)
                code = run_launcher(port, {"ZB_INSTALLER": "switch", "ZB_LAUNCHER_INSTALL": disc,
                                           "ZB_INSTALLER_SD": card})
                self.assertEqual(code, 0, port.read("launcher_test.txt"))
                command = port.read("standin_powershell.txt").splitlines()[0]
                self.assertEqual(command, 'command: powershell.exe -NoProfile -ExecutionPolicy Bypass -File "%s" -Yes '
                                          '-Iso "%s" -Target switch %s -CopyIso no -HomeIcon no'
                                 % ("setup\\setup.ps1", disc,
                                    sd_argument or '-Sd "%s"' % card))
                self.assertTrue(os.path.exists(os.path.join(card_root(port), "switch", "zarvelbrimlet",
                                                            "zarvelbrimlet.nro")))

    @staticmethod
    def card_folder(port):
        os.makedirs(port.path("carte SD \u00e9t\u00e9/atmosphere"))
        return windows_path(port.path("carte SD \u00e9t\u00e9"))


if __name__ == "__main__":
    unittest.main()
