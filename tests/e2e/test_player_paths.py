"""Paths a player takes through the real launcher by real input (mouse and
keyboard through xdotool), each checked in the files written and in what the
page shows."""
import os
import time
import unittest

from harness import PortTestCase, VisibleLauncher, centre, find_colour_boxes, install_built_game

BUTTON = (38, 46, 71)        # buttons, check boxes, selectors
PAGE = (240, 280, 1280, 725)  # right of the sidebar, above the footer


class ModsPage(PortTestCase):
    def setUp(self):
        super().setUp()
        for folder, title in [("Fast text", "Fast text"), ("Wider camera \u00e9", "Wider camera")]:
            self.port.write("mods/%s/mod.ini" % folder, "name=%s\n" % title)
        self.port.write("mods/mods.ini", "Fast text\n# Wider camera \u00e9\n")

    def rows(self, launcher, name):
        """Per mod row: (check box, up arrow, down arrow), top to bottom; and the buttons under the list."""
        # Short runs count too: a tick or an arrow splits a box's rows.
        boxes = find_colour_boxes(self.keep(launcher, name), BUTTON, PAGE, min_run=4)
        ticks = [box for box in boxes if box[0] < 300 and box[2] - box[0] < 45]
        arrows = [box for box in boxes if box[0] > 700]
        rows = [(tick,) + tuple(sorted((a for a in arrows if abs(a[1] - tick[1]) < 8), key=lambda a: a[0]))
                for tick in ticks]
        buttons = [box for box in boxes if box[2] - box[0] > 100 and box[1] > ticks[-1][3]]
        return rows, buttons

    def test_tick_move_look_again_and_the_list_written(self):
        launcher = VisibleLauncher(self.port, {"ZB_LAUNCHER_PAGE": "3"})
        self.addCleanup(launcher.kill)
        rows, _ = self.rows(launcher, "mods-0.png")
        self.assertEqual(len(rows), 2, rows)
        launcher.click(*centre(rows[1][0]))   # tick "Wider camera"
        launcher.click(*centre(rows[1][1]))   # and move it up (its only arrow that can be pressed)
        # A mod unpacked while the launcher runs shows after "Look again".
        self.port.write("mods/Night sky \u00fc/mod.ini", "name=Night sky\n")
        rows, buttons = self.rows(launcher, "mods-1.png")
        self.assertEqual(len(rows), 2, rows)
        look_again = buttons[-1]  # right of "Open the mods folder"
        launcher.click(*centre(look_again))
        self.wait_for(lambda: len(self.rows(launcher, "mods-2.png")[0]) == 3, "the new mod's row", 15)
        # Listed last and on; switched off here, which writes it into the list.
        rows, _ = self.rows(launcher, "mods-2.png")
        launcher.click(*centre(rows[2][0]))
        launcher.key("alt+F4")
        self.assertEqual(launcher.wait_exit(), 0)
        lines = self.port.read("mods/mods.ini").splitlines()
        self.assertEqual(lines[2:], ["Wider camera \u00e9", "Fast text", "# Night sky \u00fc"])


if __name__ == "__main__":
    unittest.main()
