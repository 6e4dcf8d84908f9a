"""Real input on the Controls page: a click on a keyboard box and a key press
with xdotool reach saves\\controls.ini when the launcher closes."""
import unittest

from harness import PortTestCase, VisibleLauncher

# Client coordinates at 96 DPI with the built-in font (see the page screenshot):
# the Keyboard box of row A.
BOX_A_KEYBOARD = (498, 438)


class ControlsByRealInput(PortTestCase):
    def test_captured_key_is_saved_at_exit(self):
        launcher = VisibleLauncher(self.port, {"ZB_LAUNCHER_PAGE": "4"})
        self.addCleanup(launcher.kill)
        launcher.click(*BOX_A_KEYBOARD)
        launcher.key("m")
        launcher.key("alt+F4")  # closes the window like its close box
        self.assertEqual(launcher.wait_exit(), 0)
        text = self.port.read("saves/controls.ini")
        self.assertIn("key.A=M\n", text)
        self.assertIn("key.B=K\n", text)
        self.assertFalse(self.port.exists("saves/settings.ini"))  # nothing else was edited


if __name__ == "__main__":
    unittest.main()
