"""Real input on the Controls page: a click on a keyboard box and a key press
with xdotool reach saves\\controls.ini when the launcher closes."""
import unittest

from harness import PortTestCase, VisibleLauncher, centre, find_colour_boxes

BUTTON = (38, 46, 71)  # the theme's button fill
# The Keyboard column at 96 DPI: right of the GameCube labels, left of the
# Controller column, below the headers.
KEYBOARD_COLUMN = (380, 390, 612, 720)


class ControlsByRealInput(PortTestCase):
    def test_captured_key_is_saved_at_exit(self):
        launcher = VisibleLauncher(self.port, {"ZB_LAUNCHER_PAGE": "4"})
        self.addCleanup(launcher.kill)
        # Row A's box is the topmost box of the column, whatever the font's metrics.
        boxes = find_colour_boxes(self.keep(launcher, "controls.png"), BUTTON, KEYBOARD_COLUMN, min_run=60)
        self.assertGreaterEqual(len(boxes), 8, boxes)
        launcher.click(*centre(boxes[0]))
        launcher.key("m")
        launcher.key("alt+F4")  # closes the window like its close box
        self.assertEqual(launcher.wait_exit(), 0)
        text = self.port.read("saves/controls.ini")
        self.assertIn("key.A=M\n", text)
        self.assertIn("key.B=K\n", text)
        self.assertFalse(self.port.exists("saves/settings.ini"))  # nothing else was edited


if __name__ == "__main__":
    unittest.main()
