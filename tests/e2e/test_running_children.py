"""What happens to a running game or build when the user presses Stop, or
closes the launcher: Stop ends a game at once and a build after asking;
closing leaves a game running, Quit during a build asks and stops it; the
configuration changes made meanwhile are written at the exit."""
import os
import shutil
import time
import unittest

from harness import PortTestCase, install_built_game, VisibleLauncher, find_colour_box, find_colour_boxes, centre, \
    picture_size, pixel, windows_path
from test_controllers import PadScriptLauncher, cycle

MAIN_BUTTON_ENABLED = (235, 184, 61)  # the footer's main button when it can be pressed
BUTTON = (38, 46, 71)                 # an ordinary button's fill (Stop when it can be pressed)
FOOTER = (700, 735, 1280, 800)
KEYBOARD_COLUMN = (380, 390, 612, 720)
PLAY_LEFT_COLUMN = (240, 280, 700, 725)  # "Select disc..." is its only button
CONTROLS_ENTRY = (100, 130 + 4 * 40 + 20)  # 96 DPI: sidebar entries are 40 high from y = 130
SIDEBAR = (14, 17, 27)
QUESTION = (370, 200, 910, 600)  # the question's box, in the window's middle


def answer(test, launcher, picture_name, stop):
    """The question's two buttons, left the safe one (Keep building), right
    the one that stops; it is waited for (a click shows it the next frame)."""
    boxes = []

    def shown():
        # A button's label may cut its fill in two rows: one box for each left edge.
        found = find_colour_boxes(test.keep(launcher, picture_name), BUTTON, QUESTION, min_run=150)
        lefts = {}
        for box in found:
            lefts.setdefault(box[0], box)
        boxes[:] = sorted(lefts.values())
        return len(boxes) == 2

    test.wait_for(shown, "the question's two buttons", 15)
    launcher.click(*centre(boxes[1] if stop else boxes[0]))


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

    def test_stop_asks_then_ends_the_running_build(self):
        # Seven steps of 2 s: left alone, the build writes the game ~14 s on.
        launcher = VisibleLauncher(self.port, {"ZB_STANDIN_STEP_MS": "2000"})
        self.addCleanup(launcher.kill)
        self.start_build(launcher)
        started = time.monotonic()
        self.assertTrue(runs_for_port(self.port, "powershell.exe"))
        press_stop(self, launcher, "build-running.png")
        answer(self, launcher, "stop-question.png", stop=False)  # Keep building: a slip costs nothing
        time.sleep(1)
        self.assertTrue(runs_for_port(self.port, "powershell.exe"), "the build ended without its Stop")
        press_stop(self, launcher, "build-running-again.png")
        answer(self, launcher, "stop-question-again.png", stop=True)
        self.wait_for(lambda: not runs_for_port(self.port, "powershell.exe"), "the setup script's end", 15)
        launcher.wait_for_box(MAIN_BUTTON_ENABLED, FOOTER, timeout=10)  # INSTALL AND PLAY again
        self.keep_for_the_eye(launcher, "build-stopped.png")  # "STOPPED", not "INSTALL FAILED"
        time.sleep(max(0.0, started + 17 - time.monotonic()))  # past the build's own end
        self.assertFalse(self.port.exists("build/host-mingw/zarvelbrimlet.exe"))
        self.assertTrue(launcher.process.running())

    def test_quit_and_the_close_box_ask_then_stop_the_build_and_write_the_changes(self):
        # Seven steps of 2 s: the build is still running when Quit is pressed.
        launcher = VisibleLauncher(self.port, {"ZB_STANDIN_STEP_MS": "2000"})
        self.addCleanup(launcher.kill)
        self.start_build(launcher)
        launcher.click(*CONTROLS_ENTRY)
        launcher.wait_for_box(BUTTON, KEYBOARD_COLUMN, timeout=10)
        picture = change_row_a_key(self, launcher, "controls-while-building.png")
        launcher.key("alt+F4")  # the close box asks as Quit does
        answer(self, launcher, "close-question.png", stop=False)
        time.sleep(1)
        self.assertTrue(launcher.process.running(), "the launcher closed without asking")
        launcher.click(40, picture_size(picture)[1] - 32)  # the sidebar's Quit
        answer(self, launcher, "quit-question.png", stop=True)  # Stop the build and quit
        self.assertEqual(launcher.wait_exit(), 0)
        self.assertIn("key.A=M\n", self.port.read("saves/controls.ini"))
        self.wait_for(lambda: not runs_for_port(self.port, "powershell.exe"), "the stopped build's end", 15)
        self.assertFalse(self.port.exists("build/host-mingw/zarvelbrimlet.exe"))  # no build goes on behind the player


class SlipsOfThePad(PadScriptLauncher, PortTestCase):
    """A rebuild started by the mouse, then a pad pressing left and A again
    and again, as a player slips: Stop (and Quit, next to it) ask first, the
    safe answer has the focus, and the build runs to its end."""

    def test_left_and_a_again_and_again_never_stop_the_build(self):
        install_built_game(self.port)
        self.port.write("build/launcher/rebuild_after_update", "")
        # The pad from about the build's start on: down the sidebar to Quit,
        # right to Stop (the main button waits), and A twice each time: the
        # first asks, the second meets the question's focused answer.
        launcher = self.launcher(cycle(["dpdown", "dpright", "a", "a"], 3000, 80000, hold=4, gap=40),
                                 {"ZB_STANDIN_STEP_MS": "2500"})
        launcher.resize_client(1280, 800)  # a Steam Deck's screen
        rebuild = launcher.wait_for_box(BUTTON, PLAY_LEFT_COLUMN, timeout=30)  # Rebuild now
        launcher.click(*rebuild)
        self.wait_for(lambda: self.port.exists("standin_powershell.txt"), "the rebuild's start", 30)
        questions = 0  # pictures with a question over the page (it dims the sidebar)
        picture = self.port.path("slip.png")
        # The stand-in writes setup.log at its own end only: a stopped build leaves none.
        while not self.port.exists("setup.log"):
            self.assertTrue(runs_for_port(self.port, "powershell.exe") or self.port.exists("setup.log"),
                            "the build was stopped by a slip")
            self.assertTrue(launcher.process.running(), "the launcher quit during the build")
            launcher.shot(picture)
            if pixel(picture, 100, 400)[:3] != SIDEBAR:
                questions += 1
                if questions <= 3 and os.environ.get("ZB_KEEP_SHOTS"):  # the very picture, for the eye
                    shutil.copy(picture, os.path.join(os.environ["ZB_KEEP_SHOTS"], "slip-question-%d.png" % questions))
            time.sleep(0.25)
        self.assertIn("== 7/7", self.port.read("setup.log"))
        self.assertGreater(questions, 0, "the pad never met a question: the test pressed nothing")


if __name__ == "__main__":
    unittest.main()
