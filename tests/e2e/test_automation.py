"""Install runs and play self-tests of the real launcher with the stand-in
setup script and game: the reports, the exit codes and the files."""
import os
import shutil
import unittest

from disc_image import gamecube_image, good_dumps_list, write_image
from harness import STANDINS, PortTestCase, run_launcher, windows_path

STEPS = ["Checking the disc image", "Preparing the tools", "Copying files", "Extracting the game",
         "Building the game", "Packaging", "Finishing"]
PC_FAIL = "The install failed: see the messages above (setup.log has all of them)."


def standin_log(target, extra_lines=0, last="Done."):
    lines = ["Zarvel Brimlet setup (stand-in), target " + target]
    lines += ["== %d/7 %s" % (i + 1, step) for i, step in enumerate(STEPS)]
    lines += ["line %d" % i for i in range(1, extra_lines + 1)]
    return lines + [last]


def report(line, log_lines):
    return line + "\n" + "".join("  %s\n" % entry for entry in log_lines[-15:])


class InstallThenPlay(PortTestCase):
    """The road of the most common request, driven by the automation variables."""

    def setUp(self):
        super().setUp()
        self.port.write_disc("discs/My Disc.iso")
        self.disc = windows_path(self.port.path("discs/My Disc.iso"))

    def install(self, env=None, **kwargs):
        run_env = {"ZB_LAUNCHER_INSTALL": self.disc}
        run_env.update(env or {})
        return run_launcher(self.port, run_env, **kwargs)

    def test_install_passes_and_the_self_test_writes_before_play(self):
        self.assertEqual(self.install(), 0)
        self.assertEqual(self.port.read("launcher_test.txt"), report(
            'PASS: install done, setup exit code 0, game built yes, disc in baserom yes, '
            'status "Installed. Press PLAY."', standin_log("pc")))
        self.assertTrue(self.port.exists("build/host-mingw/zarvelbrimlet.exe"))
        self.assertTrue(self.port.exists("baserom/My Disc.iso"))
        self.assertIn("ZB_NOPAUSE: 1\n", self.port.read("standin_powershell.txt"))

        os.makedirs(self.port.path("build/launcher"), exist_ok=True)  # a build may have made it (last_setup.txt)
        code = run_launcher(self.port, {"ZB_LAUNCHER_TEST": "20;fov=90,key.A=K,show_fps=1"})
        self.assertEqual(code, 0)
        lines = self.port.read("build/launcher/test.txt").splitlines()
        self.assertEqual(len(lines), 4, lines)
        summary = ("screen=0 show_fps=1 glimmerstone_shop=0 fullscreen=0 framerate=1 pc_fps=0 hud_stretch=0 "
                   "fov=90 pad_background=1 sharpness=0")
        self.assertEqual(lines[0], "before PLAY: " + summary)
        self.assertEqual(lines[1], "PLAY: Running")
        self.assertRegex(lines[2], r"^game closed after \d+\.\d s, exit code 0$")
        self.assertEqual(lines[3], 'after the game: %s; status ""' % summary)
        # The game saw both files written before it started.
        seen = self.port.read("standin_game.txt")
        self.assertIn("fov=90\n", seen)
        self.assertIn("key.A=K\n", seen)
        self.assertEqual(self.port.read("saves/settings.ini").count("fov=90\n"), 1)

    def test_failed_install_verdicts(self):
        # (what, the run's knobs, whether the stand-ins are found, its exit
        # code, the report's first line, the whole report when checked)
        cases = [
            ("setup exit code 1", {"ZB_STANDIN_EXIT": "1"}, True, 1,
             'FAIL: install failed, setup exit code 1, game built yes, disc in baserom yes, status "%s"' % PC_FAIL,
             standin_log("pc", last="Failed with exit code 1")),
            ("exit 0 without a game", {"ZB_STANDIN_NO_GAME": "1"}, True, 1,
             'FAIL: install failed, setup exit code 0, game built no, disc in baserom yes, status "%s"' % PC_FAIL,
             None),
            ("exit 0 without a disc in baserom", {"ZB_STANDIN_NO_BASEROM": "1"}, True, 1,
             'FAIL: install done, setup exit code 0, game built yes, disc in baserom no, '
             'status "Installed. Press PLAY."', None),
            ("no PowerShell anywhere", {}, False, 1,
             'FAIL: install failed, setup exit code 0, game built no, disc in baserom no, '
             'status "Could not start the setup (PowerShell)."', []),
        ]
        for what, env, with_standins, code, first_line, log_lines in cases:
            with self.subTest(what):
                self.setUp()  # a fresh port folder for each case
                self.assertEqual(self.install(env, with_standins=with_standins), code)
                text = self.port.read("launcher_test.txt")
                self.assertEqual(text.splitlines()[0], first_line)
                if log_lines is not None:
                    self.assertEqual(text, report(first_line, log_lines))

    def test_forty_log_lines_report_the_last_fifteen(self):
        self.assertEqual(self.install({"ZB_STANDIN_EXTRA_LINES": "40"}), 0)
        lines = self.port.read("launcher_test.txt").splitlines()
        self.assertEqual(len(lines), 16)
        self.assertEqual(lines[1:], ["  line %d" % i for i in range(27, 41)] + ["  Done."])


class DiscCheckedFirst(PortTestCase):
    """The install run checks the image as a chosen one is, before the setup script starts."""

    def install(self, relative):
        return run_launcher(self.port, {"ZB_LAUNCHER_INSTALL": windows_path(self.port.path(relative))})

    def test_an_rvz_file_and_a_cut_short_image_are_refused_with_nothing_started(self):
        self.port.write_disc("baserom/kept.iso")
        kept = self.port.read("baserom/kept.iso", "rb")
        image, _ = gamecube_image()
        cases = [
            ("discs/Zarvel Brimlet \u00e9t\u00e9.rvz", b"RVZ\x01" + b"\0" * 0x54 + image[:0x20],
             "This is an RVZ image of Zarvel Brimlet (USA): convert it in Dolphin"),
            ("discs/half \u00e9t\u00e9.iso", image[:-1],
             "This disc image is cut short: it ends at 43,007 bytes but its files reach 43,008 bytes."),
        ]
        for relative, data, line in cases:
            with self.subTest(relative):
                write_image(self.port.path(relative), data)
                self.assertEqual(self.install(relative), 1)
                text = self.port.read("launcher_test.txt")
                self.assertTrue(text.startswith("FAIL: disc image refused, setup not started: "), text)
                self.assertIn(line, text)
                self.assertFalse(self.port.exists("standin_powershell.txt"), "the setup script never started")
                self.assertEqual(os.listdir(self.port.path("baserom")), ["kept.iso"])
                self.assertEqual(self.port.read("baserom/kept.iso", "rb"), kept)

    def test_a_good_dump_on_the_list_is_hashed_once_and_built(self):
        image, _ = gamecube_image()
        self.port.write("launcher/discs.txt", good_dumps_list(image, disc_size=1 << 20))
        write_image(self.port.path("discs/Mon disque \u00e9t\u00e9.iso"), image, 1 << 20)
        self.assertEqual(self.install("discs/Mon disque \u00e9t\u00e9.iso"), 0)
        self.assertTrue(self.port.read("launcher_test.txt").startswith("PASS: install done"))
        kept = self.port.read("saves/disc_checks.txt", "rb").decode("utf-8")
        self.assertIn("Mon disque \u00e9t\u00e9.iso\t%d\t" % (1 << 20), kept)
        # A listed file changed: the same install run is refused, naming the file.
        with open(self.port.path("discs/Mon disque \u00e9t\u00e9.iso"), "r+b") as f:
            f.seek(gamecube_image()[1][1][0])
            f.write(b"X")
        os.remove(self.port.path("standin_powershell.txt"))
        self.assertEqual(self.install("discs/Mon disque \u00e9t\u00e9.iso"), 1)
        self.assertIn("differs from a good dump in 1 file (stage/field.arc)", self.port.read("launcher_test.txt"))
        self.assertFalse(self.port.exists("standin_powershell.txt"))


class PlaySelfTest(PortTestCase):
    def test_game_that_cannot_start(self):
        os.makedirs(self.port.path("build/launcher"), exist_ok=True)  # a build may have made it (last_setup.txt)
        self.assertEqual(run_launcher(self.port, {"ZB_LAUNCHER_TEST": "5"}), 0)
        lines = self.port.read("build/launcher/test.txt").splitlines()
        self.assertEqual(lines[1], "PLAY: Could not start the game.")
        self.assertRegex(lines[2], r"^game closed after 0\.\d s, exit code 0$")
        self.assertTrue(lines[3].endswith('; status "Could not start the game."'))

    def test_game_past_the_time_limit_is_stopped(self):
        os.makedirs(self.port.path("build/launcher"), exist_ok=True)  # a build may have made it (last_setup.txt)
        os.makedirs(self.port.path("build/host-mingw"))
        shutil.copy(os.path.join(STANDINS, "zarvelbrimlet_standin.exe"),
                    self.port.path("build/host-mingw/zarvelbrimlet.exe"))
        code = run_launcher(self.port, {"ZB_LAUNCHER_TEST": "2", "ZB_STANDIN_GAME_MS": "60000"})
        self.assertEqual(code, 0)
        lines = self.port.read("build/launcher/test.txt").splitlines()
        self.assertEqual(lines[1], "PLAY: Running")
        self.assertIn("still running after 2 s: Stop", lines)
        self.assertRegex(lines[-2], r"^game closed after 2\.\d s, exit code 1$")
        self.assertFalse(self.port.exists("saves"))  # no assignments: nothing written

    def test_report_folder_that_does_not_exist(self):
        self.assertEqual(run_launcher(self.port, {"ZB_LAUNCHER_TEST": "1"}), 0)
        self.assertFalse(self.port.exists("build/launcher/test.txt"))


class InstallerModes(PortTestCase):
    def setUp(self):
        super().setUp()
        self.port.write_disc("disc.iso")
        self.disc = windows_path(self.port.path("disc.iso"))
        self.script = "setup\\setup.ps1"  # relative to the port folder, the run's working folder

    def command(self):
        return self.port.read("standin_powershell.txt").splitlines()[0]

    def test_switch_without_an_sd_card(self):
        code = run_launcher(self.port, {"ZB_INSTALLER": "switch", "ZB_LAUNCHER_INSTALL": self.disc})
        self.assertEqual(code, 0)
        self.assertEqual(self.command(), 'command: powershell.exe -NoProfile -ExecutionPolicy Bypass -File "%s" '
                                         '-Yes -Iso "%s" -Target switch -NoSd -HomeIcon no' % (self.script, self.disc))
        self.assertEqual(self.port.read("launcher_test.txt").splitlines()[0],
                         'PASS: install done, setup exit code 0, game built no, disc in baserom no, status "Done."')

    def test_android(self):
        code = run_launcher(self.port, {"ZB_INSTALLER": "android", "ZB_LAUNCHER_INSTALL": self.disc})
        self.assertEqual(code, 0)
        self.assertEqual(self.command(), 'command: powershell.exe -NoProfile -ExecutionPolicy Bypass -File "%s" '
                                         '-Yes -Iso "%s" -Target android -AcceptAndroidSdkLicense -Install no'
                         % (self.script, self.disc))

    def test_android_failure_exits_one(self):
        code = run_launcher(self.port, {"ZB_INSTALLER": "android", "ZB_LAUNCHER_INSTALL": self.disc,
                                        "ZB_STANDIN_EXIT": "4"})
        self.assertEqual(code, 1)
        self.assertEqual(self.port.read("launcher_test.txt").splitlines()[0],
                         'FAIL: install failed, setup exit code 4, game built no, disc in baserom no, '
                         'status "The build failed: see the messages (setup.log has all of them)."')


if __name__ == "__main__":
    unittest.main()
