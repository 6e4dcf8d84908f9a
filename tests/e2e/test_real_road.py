"""The most common road once, by real input: pick the disc in the file
dialog, INSTALL AND PLAY, wait for the build, PLAY, the game ends, Quit."""
import os
import unittest

from harness import PortTestCase, VisibleLauncher, centre, find_colour_box, find_colour_boxes, picture_size, \
    windows_path

# Found in the window's pictures by their fills, so the font's metrics do not
# matter: regions at 96 DPI.
BUTTON = (38, 46, 71)                 # "Select disc..."
MAIN_BUTTON_ENABLED = (235, 184, 61)  # the footer's main button when it can be pressed
LEFT_COLUMN = (240, 280, 700, 725)    # the Play page's left column
FOOTER = (900, 735, 1280, 800)


class RoadByRealInput(PortTestCase):
    def test_first_install_then_play(self):
        self.port.write_disc("discs/game.iso")
        shots = os.environ.get("ZB_KEEP_SHOTS") or self.port.path("shots")
        os.makedirs(shots, exist_ok=True)
        launcher = VisibleLauncher(self.port, {"ZB_STANDIN_STEP_MS": "300"}, timeout=120)
        self.addCleanup(launcher.kill)
        first = launcher.shot(os.path.join(shots, "road-1-first-time.png"))
        self.assertIsNone(find_colour_box(first, MAIN_BUTTON_ENABLED, FOOTER))  # INSTALL AND PLAY is disabled
        # The only button of the column (its label may split the fill in two).
        select_disc = find_colour_boxes(first, BUTTON, LEFT_COLUMN)
        self.assertTrue(select_disc)
        self.assertTrue(all(box[0] == select_disc[0][0] and box[2] == select_disc[0][2] for box in select_disc))
        width, height = picture_size(first)
        quit_button = (40, height - 32)  # the sidebar's foot is 64 high

        launcher.choose_disc(centre(select_disc[0]), windows_path(self.port.path("discs/game.iso")))
        main_button = launcher.wait_for_box(MAIN_BUTTON_ENABLED, FOOTER, timeout=20)
        self.keep_for_the_eye(launcher, "road-2-disc-chosen.png")

        launcher.click(*main_button)  # INSTALL AND PLAY
        self.wait_for(lambda: self.port.exists("setup.log"), "the setup script's start", 60)
        self.keep_for_the_eye(launcher, "road-3-installing.png")
        main_button = launcher.wait_for_box(MAIN_BUTTON_ENABLED, FOOTER, timeout=60)  # PLAY
        self.keep_for_the_eye(launcher, "road-4-installed.png")
        self.assertTrue(self.port.exists("build/host-mingw/zarvelbrimlet.exe"))
        self.assertTrue(self.port.exists("baserom/game.iso"))

        launcher.click(*main_button)  # PLAY
        self.wait_for(lambda: self.port.exists("standin_game.txt"), "the game's start", 30)
        launcher.wait_for_box(MAIN_BUTTON_ENABLED, FOOTER, timeout=30)  # the game ended
        self.keep_for_the_eye(launcher, "road-5-after-the-game.png")
        launcher.click(*quit_button)
        self.assertEqual(launcher.wait_exit(), 0)
        seen = self.port.read("standin_game.txt")
        self.assertIn("folder: " + windows_path(self.port.root) + "\n", seen)


if __name__ == "__main__":
    unittest.main()
