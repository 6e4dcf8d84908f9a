"""Paths a player takes through the real launcher by real input (mouse and
keyboard through xdotool), each checked in the files written and in what the
page shows."""
import os
import shutil
import subprocess
import time
import unittest

from test_install_page import gamecube_disc
from test_pages import grey_png
from test_sd_cards import PREFIX, TestDrives
from disc_image import gamecube_image, good_dumps_list, write_image
from harness import PortTestCase, VisibleLauncher, centre, colour_runs, find_colour_box, find_colour_boxes, \
    install_built_game, pixel, region_pixels, windows_path

BUTTON = (38, 46, 71)        # buttons, check boxes, selectors
PAGE = (240, 280, 1280, 725)  # right of the sidebar, above the footer
RIGHT_COLUMN = (730, 280, 1280, 725)  # the Play page's quick settings, the installer's icon column
MAIN_BUTTON_ENABLED = (235, 184, 61)
FOOTER = (700, 735, 1280, 800)
LEFT_COLUMN = (240, 280, 720, 725)  # left of the quick settings
FOOTER_ROW = (240, 735, 1280, 800)  # the whole footer right of the sidebar
OK_TEXT = (115, 217, 128)  # a good disc's line
ACCENT_BAR = (242, 190, 60)
PLAY_ENTRY = (100, 150)   # 96 DPI: sidebar entries are 40 high from y = 130
ABOUT_ENTRY = (100, 350)
ERROR_TEXT = (242, 115, 102)
ROW_A_LIST = (800, 430, 845, 470)  # Controls page, 96 DPI
POPUP = (23, 28, 43)  # a popup's background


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


def setting(port, name):
    """A value of saves\\settings.ini, or None before the file exists."""
    if not port.exists("saves/settings.ini"):
        return None
    for line in port.read("saves/settings.ini").splitlines():
        if line.startswith(name + "="):
            return line.split("=", 1)[1]
    return None


def selectors(launcher, picture, region):
    """The choice selectors ("<  value  >" bars) in region, top to bottom."""
    return [box for box in find_colour_boxes(launcher.shot(picture), BUTTON, region, min_run=4)
            if box[2] - box[0] > 300 and box[3] - box[1] > 25]


class SettingsEdits(PortTestCase):
    def test_edits_reach_settings_ini_but_not_while_the_game_runs(self):
        install_built_game(self.port)
        launcher = VisibleLauncher(self.port, {"ZB_LAUNCHER_PAGE": "1", "ZB_STANDIN_GAME_MS": "8000",
                                               "ZB_STANDIN_GAME_CARD": "1",
                                               "ZB_STANDIN_GAME_SETTINGS": "screen=0|fov=90|"})
        self.addCleanup(launcher.kill)
        picture = self.port.path("settings.png")
        # Graphics page: the Screen selector's ">" (its right end).
        screen = selectors(launcher, picture, PAGE)[0]
        launcher.click(screen[2] - 15, (screen[1] + screen[3]) // 2)
        self.wait_for(lambda: setting(self.port, "screen") not in (None, "0"), "the Graphics edit in settings.ini", 15)
        after_graphics = setting(self.port, "screen")
        # Play page: PLAY, then the quick Screen selector while the game runs.
        launcher.click(*PLAY_ENTRY)
        launcher.click(*launcher.wait_for_box(MAIN_BUTTON_ENABLED, FOOTER, timeout=30))
        self.wait_for(lambda: self.port.exists("standin_game.txt"), "the game's start", 30)
        quick_screen = selectors(launcher, picture, RIGHT_COLUMN)[0]
        launcher.click(quick_screen[2] - 15, (quick_screen[1] + quick_screen[3]) // 2)
        time.sleep(2)  # four times the auto-save's half second
        self.assertFalse(self.port.exists("saves/card_a.raw"), "the game ended too soon for this test")
        self.assertEqual(setting(self.port, "screen"), after_graphics, "settings.ini written while the game ran")
        # The game owns the file while it runs (here it writes two values at
        # its end): the launcher reloads it then, and writes the reloaded
        # values back whole, the game's over the edit made meanwhile.
        self.wait_for(lambda: self.port.exists("saves/card_a.raw"), "the game's end", 30)
        self.wait_for(lambda: setting(self.port, "show_fps") == "0", "the settings written back after the game", 15)
        self.assertEqual(setting(self.port, "screen"), "0")
        self.assertEqual(setting(self.port, "fov"), "90")


class RebuildAfterAnUpdate(PortTestCase):
    def build_started_from_baserom(self):
        self.wait_for(lambda: self.port.exists("standin_powershell.txt"), "the setup script's start", 30)
        self.wait_for(lambda: "== 7/7" in self.port.read("standin_powershell.txt") or self.port.exists("setup.log"),
                      "the build's end", 60)
        self.assertIn(windows_path(self.port.path("baserom/game.iso")), self.port.read("standin_powershell.txt"))

    def test_rebuild_now_then_rebuild_the_game_from_about(self):
        install_built_game(self.port)
        self.port.write("build/launcher/rebuild_after_update", "v1.5.0\n")
        launcher = VisibleLauncher(self.port)
        self.addCleanup(launcher.kill)
        # Play page: the UPDATED block's "Rebuild now" is the left column's only button.
        rebuild_now = find_colour_boxes(self.keep(launcher, "rebuild-0.png"), BUTTON, LEFT_COLUMN, min_run=4)
        self.assertEqual(len(rebuild_now), 1, rebuild_now)
        launcher.click(*centre(rebuild_now[0]))
        self.build_started_from_baserom()
        self.assertFalse(self.port.exists("build/launcher/rebuild_after_update"))
        self.wait_for(lambda: not find_colour_boxes(self.keep(launcher, "rebuild-1.png"), BUTTON, LEFT_COLUMN, min_run=4),
                      "the UPDATED block's end", 30)
        # About page: "Rebuild the game" is its last button; it shows the Play page.
        os.remove(self.port.path("standin_powershell.txt"))
        launcher.click(*ABOUT_ENTRY)
        buttons = find_colour_boxes(self.keep(launcher, "rebuild-about.png"), BUTTON, PAGE, min_run=4)
        launcher.click(*centre(buttons[-1]))
        self.build_started_from_baserom()
        picture = self.keep(launcher, "rebuild-2.png")
        self.assertEqual(pixel(picture, 1, PLAY_ENTRY[1])[:3], ACCENT_BAR)  # back on the Play page


class DiscChoice(PortTestCase):
    def red_pixels(self, launcher, name):
        return colour_runs(self.keep(launcher, name), ERROR_TEXT, PAGE, tolerance=25, min_run=1)

    def green_pixels(self, launcher, name):
        return colour_runs(self.keep(launcher, name), OK_TEXT, PAGE, tolerance=25, min_run=1)

    def test_a_wrong_disc_shows_the_red_line_and_a_right_one_clears_it(self):
        folder = "discs/mes jeux \u00e9t\u00e9 \u65e5\u672c"
        image, _ = gamecube_image()
        self.port.write(folder + "/not a disc.iso", "RVZ\x01" + "\0" * 4092)
        write_image(self.port.path(folder + "/Zarvel Brimlet.iso"), image)
        launcher = VisibleLauncher(self.port)
        self.addCleanup(launcher.kill)
        self.assertEqual(self.red_pixels(launcher, "disc-0.png"), [])
        select_disc = launcher.wait_for_box(BUTTON, LEFT_COLUMN, timeout=30)
        launcher.choose_disc(select_disc, windows_path(self.port.path(folder + "/not a disc.iso")))
        self.wait_for(lambda: self.red_pixels(launcher, "disc-wrong.png"), "the red line of a wrong disc", 15)
        launcher.choose_disc(select_disc, windows_path(self.port.path(folder + "/Zarvel Brimlet.iso")))
        self.wait_for(lambda: not self.red_pixels(launcher, "disc-right.png"), "the red line's end", 15)
        self.assertTrue(self.green_pixels(launcher, "disc-right-green.png"), "the good disc's green line")

    def test_japanese_and_chinese_names_are_told_apart(self):
        # Replacement glyphs would draw both names alike: the same pixels.
        image, _ = gamecube_image()
        names = ["discs/\u65e5\u672c\u8a9e.iso", "discs/\u4e2d\u6587\u5b57.iso"]  # Japanese, Chinese
        for name in names:
            write_image(self.port.path(name), image)
        launcher = VisibleLauncher(self.port)
        self.addCleanup(launcher.kill)
        select_disc = launcher.wait_for_box(BUTTON, LEFT_COLUMN, timeout=30)
        # The path's line, right of the button.
        row = (select_disc[0] + 70, select_disc[1] - 12, LEFT_COLUMN[2], select_disc[1] + 12)
        rows = []
        for n, name in enumerate(names):
            launcher.choose_disc(select_disc, windows_path(self.port.path(name)))
            self.wait_for(lambda: self.green_pixels(launcher, "cjk-%d-checked.png" % n), "the disc's green line", 15)
            rows.append(region_pixels(self.keep(launcher, "cjk-%d.png" % n), row))
        self.assertTrue(rows[0] != rows[1], "the two names drew alike (replacement glyphs)")

    @unittest.skipUnless(PREFIX, "needs WINEPREFIX (scripts/test.sh sets it)")
    def test_a_cut_short_image_from_the_finder_starts_nothing_until_build_anyway(self):
        from harness import user_folder
        downloads, _ = user_folder("Downloads")
        folder = os.path.join(downloads, "zb cut short \u00e9t\u00e9 %d" % os.getpid())
        self.addCleanup(shutil.rmtree, folder, True)
        image, _ = gamecube_image()
        write_image(os.path.join(folder, "half.iso"), image[:-1])  # the only image the finder finds
        self.port.write("launcher/discs.txt", good_dumps_list(image, disc_size=1 << 20))
        good = "discs/mes jeux \u00e9t\u00e9/Zarvel Brimlet.iso"
        write_image(self.port.path(good), image, 1 << 20)
        half = "discs/mes jeux \u00e9t\u00e9/half.iso"  # the same, for the file dialog
        write_image(self.port.path(half), image[:-1])
        launcher = VisibleLauncher(self.port, {"ZB_STANDIN_STEP_MS": "50"})
        self.addCleanup(launcher.kill)
        select_disc = launcher.wait_for_box(BUTTON, LEFT_COLUMN, timeout=30)

        # The keyboard: Return on "Select disc..." opens the finder; Down to the image, Return.
        launcher.key("Return")
        self.wait_for(lambda: find_colour_box(self.keep(launcher, "finder.png"), POPUP, PAGE, tolerance=1, min_run=200),
                      "the finder", 15)
        self.wait_for(lambda: colour_runs(self.keep(launcher, "finder-marks.png"), ERROR_TEXT, (20, 30, 1260, 770),
                                          tolerance=25, min_run=1), "the cut-short image's mark", 30)
        launcher.key("Down")
        launcher.key("Return")
        self.wait_for(lambda: find_colour_box(self.keep(launcher, "finder-closed.png"), POPUP, PAGE, tolerance=1,
                                              min_run=200) is None, "the finder's end", 15)
        self.wait_for(lambda: self.red_pixels(launcher, "cut-short.png"), "the cut-short image's red line", 15)
        self.assertIsNone(find_colour_box(self.keep(launcher, "cut-short-footer.png"), MAIN_BUTTON_ENABLED, FOOTER),
                          "INSTALL AND PLAY stays disabled")
        anyway = find_colour_boxes(self.keep(launcher, "build-anyway.png"), BUTTON, FOOTER_ROW, min_run=4)
        self.assertTrue(anyway, "Build anyway in the footer")
        anyway.sort()
        launcher.key("Return")  # on "Select disc..." again, not on the build: the finder opens
        self.wait_for(lambda: find_colour_box(self.keep(launcher, "finder-again.png"), POPUP, PAGE, tolerance=1,
                                              min_run=200), "the finder, opened by Return on Select disc...", 15)
        launcher.key("Escape")
        self.assertFalse(self.port.exists("standin_powershell.txt"))

        # A good dump on the port's list: hashed, then the green line and the build enabled.
        launcher.choose_disc(select_disc, windows_path(self.port.path(good)))
        launcher.wait_for_box(MAIN_BUTTON_ENABLED, FOOTER, timeout=30)
        self.assertTrue(self.green_pixels(launcher, "good-dump.png"), "the good dump's green line")
        self.assertEqual(self.red_pixels(launcher, "good-dump-red.png"), [])

        # The cut-short one again, by the dialog this time, and Build anyway.
        launcher.choose_disc(select_disc, windows_path(self.port.path(half)))
        self.wait_for(lambda: self.red_pixels(launcher, "cut-short-again.png"), "the red line again", 15)
        self.assertFalse(self.port.exists("standin_powershell.txt"))
        launcher.click(*centre(anyway[0]))
        self.wait_for(lambda: self.port.exists("standin_powershell.txt"), "the build started anyway", 30)
        self.assertIn("half.iso", self.port.read("standin_powershell.txt"))
        self.wait_for(lambda: find_colour_box(self.keep(launcher, "built.png"), MAIN_BUTTON_ENABLED, FOOTER),
                      "the build's end", 60)


class ControlsPage(PortTestCase):
    def wait_for_line(self, relative, line, what):
        self.wait_for(lambda: self.port.exists(relative) and line in self.port.read(relative).splitlines(), what, 15)

    def test_the_list_the_background_box_and_reset_to_the_defaults(self):
        launcher = VisibleLauncher(self.port, {"ZB_LAUNCHER_PAGE": "4"})
        self.addCleanup(launcher.kill)
        # Row A's list (the small box right of its Controller box); its last entry is "(none)".
        arrow = find_colour_boxes(self.keep(launcher, "controls-0.png"), BUTTON, ROW_A_LIST, min_run=4)
        self.assertEqual(len(arrow), 1, arrow)
        launcher.click(*centre(arrow[0]))
        popup = find_colour_box(self.keep(launcher, "controls-list.png"), POPUP, (arrow[0][0] - 20, 270, 1280, 795),
                                tolerance=1)
        self.assertIsNotNone(popup, "the list did not open")
        launcher.click((popup[0] + popup[2]) // 2, popup[3] - 15)
        self.wait_for_line("saves/controls.ini", "pad.A=none", "the list's choice in controls.ini")
        # At the page's end: the background box, then Reset to the defaults.
        subprocess.run(["xdotool", "mousemove", "--window", launcher.window, "700", "500"], check=True)
        subprocess.run(["xdotool", "click", "--repeat", "10", "--delay", "100", "5"], check=True)
        time.sleep(0.5)
        boxes = find_colour_boxes(self.keep(launcher, "controls-end.png"), BUTTON, PAGE, min_run=4)
        reset = [box for box in boxes if box[0] < 260 and box[2] - box[0] > 150]
        background = [box for box in boxes if box[0] < 260 and box[2] - box[0] < 45]
        self.assertEqual((len(reset), len(background)), (1, 1), boxes)
        launcher.click(*centre(background[0]))
        self.wait_for_line("saves/settings.ini", "pad_background=0", "the background box in settings.ini")
        launcher.click(*centre(reset[0]))
        self.wait_for_line("saves/controls.ini", "pad.A=a", "the defaults in controls.ini")
        launcher.key("alt+F4")
        self.assertEqual(launcher.wait_exit(), 0)
        self.assertIn("key.A=J", self.port.read("saves/controls.ini").splitlines())
        self.assertIn("pad_background=0", self.port.read("saves/settings.ini").splitlines())  # not a binding


@unittest.skipUnless(PREFIX, "needs WINEPREFIX (scripts/test.sh sets it)")
class SwitchInstallerByRealInput(PortTestCase):
    """Every control of the Switch form by mouse, a failed build, Try again,
    the build that passes and CLOSE."""

    def boxes(self, launcher, name, region):
        return find_colour_boxes(self.keep(launcher, name), BUTTON, region, min_run=4)

    def red_line(self, launcher, name):
        return colour_runs(self.keep(launcher, name), ERROR_TEXT, LEFT_COLUMN, tolerance=25, min_run=1)

    def test_the_form_then_try_again_and_close(self):
        drives = TestDrives([("t", "hd", [])])  # a drive that is no card yet
        self.addCleanup(drives.remove)
        disc = gamecube_disc(self.port, "discs/jeu \u00e9t\u00e9.iso")
        card = self.port.path("carte SD \u00e9")
        os.makedirs(os.path.join(card, "atmosphere"))
        self.port.write("carte SD \u00e9/switch", "a file where the game's folder goes: the copy fails")
        picture = self.port.path("images \u00e9/ic\u00f4ne.png")
        os.makedirs(os.path.dirname(picture))
        with open(picture, "wb") as f:
            f.write(grey_png(256, 256))
        keys = self.port.path("cl\u00e9s/prod.keys")
        self.port.write("cl\u00e9s/prod.keys", "header_key = 00\n")
        launcher = VisibleLauncher(self.port, {"ZB_INSTALLER": "switch"}, timeout=120,
                                   title="^Zarvel Brimlet - Switch installer$")
        self.addCleanup(launcher.kill)

        # Refresh finds the drive once it has an "atmosphere" folder.
        left = self.boxes(launcher, "switch-0.png", LEFT_COLUMN)
        select_disc, refresh, other = left[0], left[-2], left[-1]
        self.assertTrue(self.red_line(launcher, "switch-no-card.png"))
        os.makedirs(os.path.join(drives.root, "t", "atmosphere"))
        launcher.click(*centre(refresh))
        self.wait_for(lambda: not self.red_line(launcher, "switch-refreshed.png"), "the card found by Refresh", 15)
        # Other...: a card folder of one's own (Wine's folder dialog, path typed).
        launcher.choose_in_dialog(centre(other), "Select your Switch SD card", windows_path(card))
        # The icon: own picture and the HOME-screen icon's prod.keys, each through its dialog.
        right = self.boxes(launcher, "switch-1.png", RIGHT_COLUMN)
        launcher.click(*centre(right[0]))  # Use my own picture
        right = self.boxes(launcher, "switch-2.png", RIGHT_COLUMN)
        launcher.choose_in_dialog(centre(right[1]), "Your icon picture", windows_path(picture))
        launcher.click(*centre(right[2]))  # Make a HOME-screen icon
        right = self.boxes(launcher, "switch-3.png", RIGHT_COLUMN)
        launcher.choose_in_dialog(centre(right[3]), "Your console's prod.keys", windows_path(keys))
        launcher.choose_disc(centre(select_disc), disc)

        launcher.click(*launcher.wait_for_box(MAIN_BUTTON_ENABLED, FOOTER, timeout=20))  # BUILD AND INSTALL
        self.wait_for(lambda: self.port.exists("setup.log"), "the failed build's end")
        command = self.port.read("standin_powershell.txt").splitlines()[0]
        self.assertIn('-Sd "%s" -CopyIso yes -HomeIcon yes -Keys "%s" -Icon "%s"'
                      % (windows_path(card), windows_path(keys), windows_path(picture)), command)
        # "Try again" ends the icon column, scrolled into view.
        self.wait_for(lambda: colour_runs(self.keep(launcher, "switch-failed.png"), ERROR_TEXT, RIGHT_COLUMN,
                                          tolerance=25, min_run=1), "the failure's red text", 15)
        subprocess.run(["xdotool", "mousemove", "--window", launcher.window, "1000", "500"], check=True)
        subprocess.run(["xdotool", "click", "--repeat", "5", "--delay", "100", "5"], check=True)
        time.sleep(0.5)
        try_again = [box for box in self.boxes(launcher, "switch-failed.png", RIGHT_COLUMN) if box[2] - box[0] > 60]
        os.remove(os.path.join(card, "switch"))
        os.remove(self.port.path("setup.log"))
        launcher.click(*centre(try_again[-1]))
        launcher.wait_for_box(BUTTON, LEFT_COLUMN, timeout=15)  # the form again, in place of the log
        # The choices stay: the same build again, now passing.
        launcher.click(*launcher.wait_for_box(MAIN_BUTTON_ENABLED, FOOTER, timeout=20))
        self.wait_for(lambda: self.port.exists("setup.log"), "the second build's end")
        self.assertTrue(os.path.exists(os.path.join(card, "switch", "zarvelbrimlet", "zarvelbrimlet.nro")))
        commands = [line for line in self.port.read("standin_powershell.txt").splitlines()
                    if line.startswith("command:")]
        self.assertEqual(len(commands), 2)
        self.assertEqual(commands[1], commands[0])
        # CLOSE ends the installer.
        launcher.click(*launcher.wait_for_box(MAIN_BUTTON_ENABLED, FOOTER, timeout=20))
        self.assertEqual(launcher.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main()
