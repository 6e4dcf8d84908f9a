"""What happens to a running game or build when the user presses Stop, or
closes the launcher: Stop ends it; closing or Quit leaves it running, and the
configuration changes made meanwhile are written at the exit."""
import os
import time
import unittest

from harness import PortTestCase, install_built_game, VisibleLauncher, find_colour_box, find_colour_boxes, centre, \
    picture_size, windows_path

MAIN_BUTTON_ENABLED = (235, 184, 61)  # the footer's main button when it can be pressed
BUTTON = (38, 46, 71)                 # an ordinary button's fill (Stop when it can be pressed)
FOOTER = (700, 735, 1280, 800)
KEYBOARD_COLUMN = (380, 390, 612, 720)
PLAY_LEFT_COLUMN = (240, 280, 700, 725)  # "Select disc..." is its only button
CONTROLS_ENTRY = (100, 130 + 4 * 40 + 20)  # 96 DPI: sidebar entries are 40 high from y = 130


def press_stop(test, launcher, picture_name):
    """Stop, pressed by a real click, after checking that the main button
    waits for what runs and that Stop can be pressed."""
    picture = test.keep(launcher, picture_name)
    test.assertIsNone(find_colour_box(picture, MAIN_BUTTON_ENABLED, FOOTER))
    stop = find_colour_boxes(picture, BUTTON, FOOTER, min_run=40)
    test.assertTrue(stop, "no Stop button that can be pressed")
    launcher.click(*centre(stop[0]))


def change_row_a_key(test, launcher, picture_name):
    """On the Controls page: row A's keyboard box (the topmost), then M, by
    real input; the picture taken on the way."""
    picture = test.keep(launcher, picture_name)
    boxes = find_colour_boxes(picture, BUTTON, KEYBOARD_COLUMN, min_run=60)
    test.assertTrue(boxes, "no keyboard boxes")
    launcher.click(*centre(boxes[0]))
    launcher.key("m")
    return picture


def runs_for_port(port, program):
    """Whether a stand-in (powershell.exe, zarvelbrimlet.exe) runs under Wine
    for this port: its command line names the port's folder."""
    folder = os.path.basename(port.root).encode()
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                command = f.read()
        except OSError:
            continue  # ended meanwhile
        if program.encode() in command and folder in command:
            return True
    return False


class RunningGame(PortTestCase):
    def setUp(self):
        super().setUp()
        install_built_game(self.port)

    def start_game(self, launcher):
        launcher.click(*launcher.wait_for_box(MAIN_BUTTON_ENABLED, FOOTER, timeout=30))  # PLAY
        self.wait_for(lambda: self.port.exists("standin_game.txt"), "the game's start", 30)

    def test_stop_ends_the_running_game(self):
        # The game would run a minute; the card it writes at a normal end never comes.
        launcher = VisibleLauncher(self.port, {"ZB_STANDIN_GAME_MS": "60000", "ZB_STANDIN_GAME_CARD": "1"})
        self.addCleanup(launcher.kill)
        self.start_game(launcher)
        self.assertTrue(runs_for_port(self.port, "zarvelbrimlet.exe"))
        press_stop(self, launcher, "game-running.png")
        self.wait_for(lambda: not runs_for_port(self.port, "zarvelbrimlet.exe"), "the game's end", 15)
        launcher.wait_for_box(MAIN_BUTTON_ENABLED, FOOTER, timeout=10)  # PLAY again
        self.assertFalse(self.port.exists("saves/card_a.raw"))

    def test_closing_the_launcher_leaves_the_game_running_and_writes_the_changes(self):
        # The game runs until the test lets it end (a file it waits for), however slow the machine.
        end_game = self.port.path("end_the_game")
        launcher = VisibleLauncher(self.port, {"ZB_STANDIN_GAME_UNTIL": windows_path(end_game),
                                               "ZB_STANDIN_GAME_CARD": "1", "ZB_LAUNCHER_PAGE": "4"})
        self.addCleanup(launcher.kill)
        self.start_game(launcher)
        change_row_a_key(self, launcher, "controls-while-playing.png")  # a change while the game runs
        launcher.key("alt+F4")
        self.assertEqual(launcher.wait_exit(), 0)
        self.assertIn("key.A=M\n", self.port.read("saves/controls.ini"))
        self.assertTrue(runs_for_port(self.port, "zarvelbrimlet.exe"))  # the game is still running...
        with open(end_game, "w"):
            pass
        self.wait_for(lambda: self.port.exists("saves/card_a.raw"), "the game's own end", 30)  # ... to its end


class RunningBuild(PortTestCase):
    """INSTALL AND PLAY after the disc was chosen in the file dialog."""

    def start_build(self, launcher):
        self.port.write_disc("discs/disc ä.iso")
        select_disc = launcher.wait_for_box(BUTTON, PLAY_LEFT_COLUMN, timeout=30)
        launcher.choose_disc(select_disc, windows_path(self.port.path("discs/disc ä.iso")))
        launcher.click(*launcher.wait_for_box(MAIN_BUTTON_ENABLED, FOOTER, timeout=30))  # INSTALL AND PLAY
        self.wait_for(lambda: self.port.exists("standin_powershell.txt"), "the setup script's start", 30)

    def test_stop_ends_the_running_build(self):
        # Seven steps of 1.5 s: left alone, the build writes the game ~10 s on.
        launcher = VisibleLauncher(self.port, {"ZB_STANDIN_STEP_MS": "1500"})
        self.addCleanup(launcher.kill)
        self.start_build(launcher)
        started = time.monotonic()
        self.assertTrue(runs_for_port(self.port, "powershell.exe"))
        press_stop(self, launcher, "build-running.png")
        self.wait_for(lambda: not runs_for_port(self.port, "powershell.exe"), "the setup script's end", 15)
        launcher.wait_for_box(MAIN_BUTTON_ENABLED, FOOTER, timeout=10)  # INSTALL AND PLAY again
        time.sleep(max(0.0, started + 13 - time.monotonic()))  # past the build's own end
        self.assertFalse(self.port.exists("build/host-mingw/zarvelbrimlet.exe"))
        self.assertTrue(launcher.process.running())

    def test_quit_leaves_the_build_running_and_writes_the_changes(self):
        # Seven steps of 1.5 s: the build is still running when Quit is pressed.
        launcher = VisibleLauncher(self.port, {"ZB_STANDIN_STEP_MS": "1500"})
        self.addCleanup(launcher.kill)
        self.start_build(launcher)
        launcher.click(*CONTROLS_ENTRY)
        launcher.wait_for_box(BUTTON, KEYBOARD_COLUMN, timeout=10)
        picture = change_row_a_key(self, launcher, "controls-while-building.png")
        launcher.click(40, picture_size(picture)[1] - 32)  # the sidebar's Quit
        self.assertEqual(launcher.wait_exit(), 0)
        self.assertIn("key.A=M\n", self.port.read("saves/controls.ini"))
        self.assertFalse(self.port.exists("build/host-mingw/zarvelbrimlet.exe"))  # the build still runs...
        self.wait_for(lambda: self.port.exists("build/host-mingw/zarvelbrimlet.exe"), "the build's own end", 30)
        self.assertIn("== 7/7", self.port.read("setup.log"))  # ... to its end


if __name__ == "__main__":
    unittest.main()
