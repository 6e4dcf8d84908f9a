"""What happens to a running game when the user presses Stop, or closes the
launcher: Stop ends it; closing leaves it running, and the configuration
changes made meanwhile are written at the exit."""
import os
import shutil
import unittest

from harness import STANDINS, PortTestCase, VisibleLauncher, find_colour_box, find_colour_boxes, centre

MAIN_BUTTON_ENABLED = (235, 184, 61)  # the footer's main button when it can be pressed
BUTTON = (38, 46, 71)                 # an ordinary button's fill (Stop when it can be pressed)
FOOTER = (700, 735, 1280, 800)
KEYBOARD_COLUMN = (380, 390, 612, 720)


class RunningGame(PortTestCase):
    def setUp(self):
        super().setUp()
        os.makedirs(self.port.path("build/host-mingw"))
        shutil.copy(os.path.join(STANDINS, "zarvelbrimlet_standin.exe"),
                    self.port.path("build/host-mingw/zarvelbrimlet.exe"))
        self.port.write("baserom/game.iso", "D" * 4096)

    def start_game(self, launcher):
        launcher.click(*launcher.wait_for_box(MAIN_BUTTON_ENABLED, FOOTER, timeout=30))  # PLAY
        self.wait_for(lambda: self.port.exists("standin_game.txt"), "the game's start", 30)

    def test_stop_ends_the_running_game(self):
        # The game would run a minute; the card it writes at a normal end never comes.
        launcher = VisibleLauncher(self.port, {"ZB_STANDIN_GAME_MS": "60000", "ZB_STANDIN_GAME_CARD": "1"})
        self.addCleanup(launcher.kill)
        self.start_game(launcher)
        picture = self.keep(launcher, "game-running.png")
        self.assertIsNone(find_colour_box(picture, MAIN_BUTTON_ENABLED, FOOTER))  # PLAY waits for the game
        stop = find_colour_boxes(picture, BUTTON, FOOTER, min_run=40)
        self.assertTrue(stop, "no Stop button that can be pressed")
        launcher.click(*centre(stop[0]))
        launcher.wait_for_box(MAIN_BUTTON_ENABLED, FOOTER, timeout=10)  # the game ended
        self.assertFalse(self.port.exists("saves/card_a.raw"))

    def test_closing_the_launcher_leaves_the_game_running_and_writes_the_changes(self):
        launcher = VisibleLauncher(self.port, {"ZB_STANDIN_GAME_MS": "6000", "ZB_STANDIN_GAME_CARD": "1",
                                               "ZB_LAUNCHER_PAGE": "4"})
        self.addCleanup(launcher.kill)
        self.start_game(launcher)
        # A change while the game runs: row A's key, by real input.
        boxes = find_colour_boxes(self.keep(launcher, "controls-while-playing.png"), BUTTON, KEYBOARD_COLUMN,
                                  min_run=60)
        self.assertTrue(boxes, "no keyboard boxes")  # row A's is the topmost
        launcher.click(*centre(boxes[0]))
        launcher.key("m")
        launcher.key("alt+F4")
        self.assertEqual(launcher.wait_exit(), 0)
        self.assertIn("key.A=M\n", self.port.read("saves/controls.ini"))
        self.assertFalse(self.port.exists("saves/card_a.raw"))  # the game is still running...
        self.wait_for(lambda: self.port.exists("saves/card_a.raw"), "the game's own end", 30)  # ... to its end


if __name__ == "__main__":
    unittest.main()
