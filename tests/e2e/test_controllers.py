"""The launcher driven by a controller and nothing else: SDL's virtual game
controller plays a script of held buttons (ZB_TEST_PAD_SCRIPT), as a pad
that the game accepts would."""
import os
import tempfile
import time
import unittest

from harness import PortTestCase, VisibleLauncher, centre, colour_runs, find_colour_box, find_colour_boxes, \
    install_built_game, picture_size, windows_path

ACCENT = (242, 190, 60)  # the bar of the current sidebar entry
SCROLL_GRAB = (79, 79, 79)  # the page's scrollbar grab
MAIN_BUTTON_ENABLED = (235, 184, 61)  # the footer's main button when it can be pressed
BUTTON = (38, 46, 71)                 # an ordinary button's fill
FOOTER = (700, 735, 1280, 800)
# The left end of the Controls page's controller boxes at 96 DPI (left of
# their centred labels), from above the table (it moves down a line when a
# controller is connected) to the last box shown.
CONTROLLER_BOX_EDGES = (622, 300, 648, 760)
SIDEBAR_ENTRY_TOP = 130  # 96 DPI: entries are 40 high from y = 130
ENTRY_HEIGHT = 40
FIRST_FRAME = 150        # the pad is attached before frame 2; give the window time to come up


def presses(*names, start=FIRST_FRAME, hold=3, gap=3):
    """A script that presses each name in turn (a name may be "a+b")."""
    lines, frame = [], start
    for name in names:
        lines.append("%d %s" % (frame, name.replace("+", " ")))
        lines.append("%d" % (frame + hold))
        frame += hold + gap
    return "\n".join(lines) + "\n"


class PadScriptLauncher:
    """A visible launcher whose test pad plays a script (a mixin of the test cases below)."""

    def script(self, text):
        # A folder and a file name with a blank and non-ASCII letters: the knob's path crosses the environment.
        path = self.port.path("pad scripts \u00e9t\u00e9/script \u00fc.txt")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(text)
        return windows_path(path)

    def launcher(self, script_text, env=None, title="^Zarvel Brimlet$"):
        run_env = {"ZB_TEST_PAD_SCRIPT": self.script(script_text)}
        run_env.update(env or {})
        launcher = VisibleLauncher(self.port, run_env, title=title)
        self.addCleanup(launcher.kill)
        return launcher


class ControllerByScript(PadScriptLauncher, PortTestCase):
    def test_rb_moves_from_play_to_graphics(self):
        launcher = self.launcher(presses("rightshoulder"))
        launcher.wait_for_pixel(2, SIDEBAR_ENTRY_TOP + ENTRY_HEIGHT + 20, ACCENT, timeout=30)

    def test_down_past_the_last_control_scrolls_on_to_the_always_section(self):
        # RB four times to Controls, then D-pad down far past its last row:
        # the page scrolls to its end (the ALWAYS section) before the focus
        # goes on to the footer. The scrollbar's grab shows how far.
        install_built_game(self.port)
        launcher = self.launcher(presses(*(["rightshoulder"] * 4 + ["dpdown"] * 45)))

        def at_the_end():
            picture = self.keep(launcher, "controls-scrolled.png")
            # The page's window ends 74 px above the client's bottom (the
            # client's height differs between Wines).
            page_bottom = picture_size(picture)[1] - 74
            runs = colour_runs(picture, SCROLL_GRAB, (1220, 280, 1250, page_bottom), tolerance=4, min_run=3)
            return max([y for _, _, y in runs], default=0) >= page_bottom - 15

        self.wait_for(at_the_end, "the Controls page scrolled to its end", 40)

    def test_a_on_a_controller_box_captures_dpdown_into_controls_ini(self):
        # From a start with the game built (a first-time page would rest the
        # focus on "Select disc..."): RB four times to Controls, whose first
        # control (row A's keyboard box; the headers are no stops) takes the
        # focus, right to its controller box; A starts the wait, and D-pad
        # down is what it captures.
        install_built_game(self.port)
        launcher = self.launcher(presses(*(["rightshoulder"] * 4 + ["dpright", "a", "dpdown"])))
        self.wait_for(lambda: "pad.A=dpdown" in (self.port.read("saves/controls.ini")
                                                  if self.port.exists("saves/controls.ini") else ""),
                      "the captured button in saves\\controls.ini", timeout=40)
        launcher.key("alt+F4")
        self.assertEqual(launcher.wait_exit(), 0)
        text = self.port.read("saves/controls.ini")
        self.assertIn("\npad.A=dpdown\n", text)
        self.assertIn("\npad.B=b\n", text)  # the other rows keep their defaults
        self.assertIn("\nkey.A=", text)

    def test_a_on_play_starts_the_game(self):
        install_built_game(self.port)
        # PLAY is the lowest item: enough downs end there whatever the start.
        self.launcher(presses(*(["dpdown"] * 30 + ["a"])))
        self.wait_for(lambda: self.port.exists("standin_game.txt"), "the game's start", timeout=40)


def cycle(names, start, end, hold=3, gap=3):
    """A script that presses each name in turn, round and round, from frame
    `start` until frame `end`."""
    lines, frame = [], start
    while frame < end:
        for name in names:
            lines.append("%d %s" % (frame, name))
            lines.append("%d" % (frame + hold))
            frame += hold + gap
    return "\n".join(lines) + "\n"


class PadsLeftToTheGame(PadScriptLauncher, PortTestCase):
    """While the game runs the launcher holds no controller open; after the
    game's end the test pad works again."""

    def setUp(self):
        super().setUp()
        install_built_game(self.port)

    def controller_boxes(self, launcher):
        picture = tempfile.mktemp(suffix=".png")
        launcher.shot(picture)
        boxes = find_colour_boxes(picture, BUTTON, CONTROLLER_BOX_EDGES, min_run=20)
        os.remove(picture)
        return boxes

    def pad(self, row):
        text = self.port.read("saves/controls.ini") if self.port.exists("saves/controls.ini") else ""
        for line in text.splitlines():
            if line.startswith("pad.%s=" % row):
                return line.split("=", 1)[1]
        return None

    def test_no_pad_while_the_game_runs_and_the_test_pad_after_it(self):
        game_may_end = self.port.path("game may end")
        # Y round and round for the whole test: a Controls box waiting for a
        # button takes it, and nothing else in the launcher answers to it
        # (an A would press what has the focus, and a press of it during a
        # mouse click takes the clicked button's press away).
        launcher = self.launcher(cycle(["y"], 100, 100000),
                                 {"ZB_STANDIN_GAME_UNTIL": windows_path(game_may_end)})
        self.addCleanup(lambda: open(game_may_end, "w").close())  # the game never outlives the test
        launcher.click(*launcher.wait_for_box(MAIN_BUTTON_ENABLED, FOOTER, timeout=30))  # PLAY
        self.wait_for(lambda: self.port.exists("standin_game.txt"), "the game's start", 30)

        launcher.click(100, SIDEBAR_ENTRY_TOP + 4 * ENTRY_HEIGHT + 20)  # Controls
        self.wait_for(lambda: len(self.controller_boxes(launcher)) >= 6, "the Controls page", 30)
        boxes = self.controller_boxes(launcher)
        top_while_playing = boxes[0][1]
        self.keep_for_the_eye(launcher, "controls-while-playing.png")
        # Row X's box waits for a button; a controller held open would give it Y.
        launcher.click(*centre(boxes[2]))
        time.sleep(4)
        launcher.key("Escape")
        self.assertEqual(self.pad("X"), None, "a button reached the launcher while the game ran")
        self.assertFalse(self.port.exists("saves/controls.ini"))
        picture = self.keep(launcher, "still-playing.png")
        self.assertIsNone(find_colour_box(picture, MAIN_BUTTON_ENABLED, FOOTER), "the game ended early")

        open(game_may_end, "w").close()
        launcher.wait_for_box(MAIN_BUTTON_ENABLED, FOOTER, timeout=30)  # the game has ended
        self.wait_for(lambda: len(self.controller_boxes(launcher)) >= 6, "the Controls page again", 30)
        launcher.click(*centre(self.controller_boxes(launcher)[2]))
        self.wait_for(lambda: self.pad("X") == "y", "the test pad's button in saves\\controls.ini", 60)
        self.keep_for_the_eye(launcher, "controls-after-playing.png")
        # With a controller connected, the page names it: one line more above the table.
        self.wait_for(lambda: (self.controller_boxes(launcher) or [(0, 0)])[0][1] > top_while_playing,
                      "the connected controller's line", 30)
        self.assertEqual(self.port.read("standin_game.txt").count("command: "), 1)


class BadPadScripts(PortTestCase):
    def test_each_problem_is_told_and_leaves_no_pad(self):
        cases = [
            ("missing file", None, "cannot read the file"),
            ("unknown name", "150 a\n160 guide\n", 'line 2: "guide" is not a controller button name'),
            ("frames out of order", "150 a\n100\n", "line 2: frame 100 comes before frame 150"),
            ("a folder", "", "cannot read the file"),
        ]
        for name, text, message in cases:
            with self.subTest(name):
                path = self.port.path("bad script %s.txt" % name)
                if name == "a folder":
                    os.makedirs(path)
                elif text is not None:
                    with open(path, "w") as f:
                        f.write(text)
                if os.path.exists(self.port.wine_log_path):
                    os.remove(self.port.wine_log_path)  # each case reads only its own run's messages
                self.shot(env={"ZB_TEST_PAD_SCRIPT": windows_path(path), "ZB_LAUNCHER_PAGE": "4"})
                log = self.port.wine_log()
                self.assertIn("ZB_TEST_PAD_SCRIPT: ", log)
                self.assertIn(message + "; no test controller", log)


if __name__ == "__main__":
    unittest.main()
