"""The most common road once, by real input: pick the disc in the file
dialog, INSTALL AND PLAY, wait for the build, PLAY, the game ends, Quit."""
import os
import time
import unittest

from harness import PortTestCase, VisibleLauncher, windows_path, pixel

# Client coordinates at 96 DPI with the built-in font (page screenshots).
SELECT_DISC = (336, 433)
MAIN_BUTTON = (1147, 761)
MAIN_BUTTON_EDGE = (1058, 746)  # inside the button, clear of its label
QUIT = (57, 761)
MAIN_BUTTON_ENABLED = (235, 184, 61)
DIALOG_TITLE = "Select your Zarvel Brimlet"


class RoadByRealInput(PortTestCase):
    def test_first_install_then_play(self):
        self.port.write("discs/game.iso", "D" * 4096)
        shots = os.environ.get("ZB_KEEP_SHOTS") or self.port.path("shots")
        os.makedirs(shots, exist_ok=True)
        launcher = VisibleLauncher(self.port, {"ZB_STANDIN_STEP_MS": "300"}, timeout=120)
        self.addCleanup(launcher.kill)
        launcher.shot(os.path.join(shots, "road-1-first-time.png"))
        self.assertNotEqual(pixel(os.path.join(shots, "road-1-first-time.png"), *MAIN_BUTTON_EDGE)[:3],
                            MAIN_BUTTON_ENABLED)

        launcher.click(*SELECT_DISC)
        launcher.find_window(DIALOG_TITLE)
        # The file name box has the focus when the dialog opens.
        launcher.type_to_focus(windows_path(self.port.path("discs/game.iso")), "Return")
        launcher.wait_for_pixel(*MAIN_BUTTON_EDGE, MAIN_BUTTON_ENABLED, timeout=20)
        launcher.shot(os.path.join(shots, "road-2-disc-chosen.png"))

        launcher.click(*MAIN_BUTTON)  # INSTALL AND PLAY
        time.sleep(1.0)
        launcher.shot(os.path.join(shots, "road-3-installing.png"))
        deadline = time.time() + 60
        while not self.port.exists("setup.log") and time.time() < deadline:
            time.sleep(0.5)
        launcher.wait_for_pixel(*MAIN_BUTTON_EDGE, MAIN_BUTTON_ENABLED, timeout=60)  # PLAY
        launcher.shot(os.path.join(shots, "road-4-installed.png"))
        self.assertTrue(self.port.exists("build/host-mingw/zarvelbrimlet.exe"))
        self.assertTrue(self.port.exists("baserom/game.iso"))

        launcher.click(*MAIN_BUTTON)  # PLAY
        deadline = time.time() + 30
        while not self.port.exists("standin_game.txt") and time.time() < deadline:
            time.sleep(0.3)
        self.assertTrue(self.port.exists("standin_game.txt"), "the game did not start")
        launcher.wait_for_pixel(*MAIN_BUTTON_EDGE, MAIN_BUTTON_ENABLED, timeout=30)  # the game ended
        launcher.shot(os.path.join(shots, "road-5-after-the-game.png"))
        launcher.click(*QUIT)
        self.assertEqual(launcher.wait_exit(), 0)
        seen = self.port.read("standin_game.txt")
        self.assertIn("folder: " + windows_path(self.port.root) + "\n", seen)


if __name__ == "__main__":
    unittest.main()
