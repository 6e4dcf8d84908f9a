"""The launcher driven by a controller and nothing else: SDL's virtual game
controller plays a script of held buttons (ZB_TEST_PAD_SCRIPT), as a pad
that the game accepts would."""
import os
import shutil
import time
import unittest

from harness import STANDINS, PortTestCase, VisibleLauncher, windows_path

ACCENT = (242, 190, 60)  # the bar of the current sidebar entry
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


class ControllerByScript(PortTestCase):
    def script(self, text):
        # A folder and a file name with a blank and non-ASCII letters: the knob's path crosses the environment.
        path = self.port.path("pad scripts \u00e9t\u00e9/script \u00fc.txt")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(text)
        return windows_path(path)

    def launcher(self, script_text, env=None):
        run_env = {"ZB_TEST_PAD_SCRIPT": self.script(script_text)}
        run_env.update(env or {})
        launcher = VisibleLauncher(self.port, run_env)
        self.addCleanup(launcher.kill)
        return launcher

    def test_rb_moves_from_play_to_graphics(self):
        launcher = self.launcher(presses("rightshoulder"))
        launcher.wait_for_pixel(2, SIDEBAR_ENTRY_TOP + ENTRY_HEIGHT + 20, ACCENT, timeout=30)

    def test_a_on_a_controller_box_captures_dpdown_into_controls_ini(self):
        # From a fresh start: RB four times to Controls (focus stays on the
        # sidebar's first entry), down past the six entries and the page's
        # first item to row A's keyboard box, right to its controller box; A
        # starts the wait, and D-pad down is what it captures.
        launcher = self.launcher(presses(*(["rightshoulder"] * 4 + ["dpdown"] * 7 + ["dpright", "a", "dpdown"])))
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
        os.makedirs(self.port.path("build/host-mingw"))
        shutil.copy(os.path.join(STANDINS, "zarvelbrimlet_standin.exe"),
                    self.port.path("build/host-mingw/zarvelbrimlet.exe"))
        self.port.write("baserom/game.iso", "D" * 4096)
        # PLAY is the lowest item: enough downs end there whatever the start.
        self.launcher(presses(*(["dpdown"] * 30 + ["a"])))
        self.wait_for(lambda: self.port.exists("standin_game.txt"), "the game's start", timeout=40)


class BadPadScripts(PortTestCase):
    def test_each_problem_is_told_and_leaves_no_pad(self):
        cases = [
            ("missing file", None, "cannot read the file"),
            ("unknown name", "150 a\n160 guide\n", 'line 2: "guide" is not a controller button name'),
            ("frames out of order", "150 a\n100\n", "line 2: frame 100 comes before frame 150"),
        ]
        for name, text, message in cases:
            with self.subTest(name):
                path = self.port.path("bad script %s.txt" % name)
                if text is not None:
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
