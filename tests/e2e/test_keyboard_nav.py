"""Keyboard navigation by real input (xdotool): the arrows move a focus frame
in the accent colour down the sidebar, Enter opens the focused page."""
import unittest

from harness import PortTestCase, VisibleLauncher, colour_runs

ACCENT = (242, 190, 60)           # the bar of the current sidebar entry
FOCUS_FRAME = (242, 191, 61)      # the navigation frame, in the same accent
SIDEBAR_ENTRY_TOP = 130           # 96 DPI: entries are 40 high from y = 130
ENTRY_HEIGHT = 40


def entry_top(index):
    return SIDEBAR_ENTRY_TOP + index * ENTRY_HEIGHT


class KeyboardNavigation(PortTestCase):
    def test_arrows_move_the_focus_frame_and_enter_opens_the_page(self):
        launcher = VisibleLauncher(self.port)
        self.addCleanup(launcher.kill)
        launcher.click(700, 100)  # the banner: gives the window the keyboard, presses nothing
        launcher.key("Down")      # the focus frame shows (on an entry near the top)
        launcher.key(*["Up"] * 6)  # to the first entry, "Play": nothing above it
        launcher.key("Down", "Down", "Down", "Down")
        controls = entry_top(4)

        def frame_round_controls():
            # A frame around "Controls": long accent runs at its top and bottom
            # edges, and none round the other entries.
            picture = self.keep(launcher, "keyboard-focus.png")
            rows = {y for _, _, y in colour_runs(picture, FOCUS_FRAME, (20, 120, 210, 400), tolerance=14,
                                                 min_run=120)}
            return (rows and all(controls - 6 <= y <= controls + ENTRY_HEIGHT + 6 for y in rows) and
                    any(y < controls + 4 for y in rows) and any(y > controls + 36 for y in rows))
        self.wait_for(frame_round_controls, "the focus frame round Controls alone", 10)
        # Still on the Play page: the bar is at the first entry.
        launcher.wait_for_pixel(2, entry_top(0) + 20, ACCENT, timeout=5)

        launcher.key("Return")
        launcher.wait_for_pixel(2, controls + 20, ACCENT, timeout=10)
        self.keep_for_the_eye(launcher, "keyboard-controls.png")


if __name__ == "__main__":
    unittest.main()
