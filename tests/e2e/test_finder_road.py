"""From an empty port folder to the game with a controller alone: the test
pad presses A and nothing else, the launcher's own finder finds the disc
image in the user's Downloads, and the focus rests on each next step."""
import glob
import os
import shutil
import subprocess
import tempfile
import time
import unittest
import uuid

from disc_image import gamecube_image, write_image
from harness import BUILD_WIN, PortTestCase, centre, colour_runs, find_colour_box, find_colour_boxes, \
    picture_size, user_folder, windows_path
from test_controllers import PadScriptLauncher, cycle
from test_sd_cards import PREFIX, TestDrives

PANEL = (23, 28, 43)  # the finder's fill
NAME_TEXT = (235, 238, 245)  # a name in the list
BUTTON = (38, 46, 71)
MAIN_BUTTON_ENABLED = (235, 184, 61)
ERROR_BAR = (242, 115, 102)  # a failed build's progress bar


@unittest.skipUnless(PREFIX, "needs WINEPREFIX (scripts/test.sh sets it)")
class RoadByAAlone(PadScriptLauncher, PortTestCase):
    def setUp(self):
        super().setUp()
        tag = uuid.uuid4().hex[:8]
        # The matching image in Downloads, in a folder with a blank and "ä";
        # another game's image on the Desktop.
        downloads, self.downloads_on_windows = user_folder("Downloads")
        self.image_folder = os.path.join(downloads, "zb discs \u00e4 %s" % tag)
        os.makedirs(self.image_folder)
        self.addCleanup(shutil.rmtree, self.image_folder, True)
        write_image(os.path.join(self.image_folder, "Zarvel Brimlet.iso"), gamecube_image()[0])
        other = os.path.join(user_folder("Desktop")[0], "zb other game %s.iso" % tag)
        write_image(other, gamecube_image(b"GALE01")[0])
        self.addCleanup(os.remove, other)

    def test_a_presses_alone_choose_the_image_build_and_play(self):
        # A, once a second or so, for as long as the road takes.
        launcher = self.launcher(cycle(["a"], 150, 20000, hold=4, gap=56), {"ZB_STANDIN_STEP_MS": "100"})
        self.wait_for(lambda: self.port.exists("standin_powershell.txt"), "the build's start", 120)
        command = self.port.read("standin_powershell.txt").splitlines()[0]
        self.assertIn('-Iso "%s\\%s\\Zarvel Brimlet.iso"' % (self.downloads_on_windows,
                                                               os.path.basename(self.image_folder)), command)
        self.wait_for(lambda: self.port.exists("standin_game.txt"), "the game's start", 120)
        self.keep_for_the_eye(launcher, "road-by-a.png")


    def test_the_finder_fits_the_steam_decks_screen(self):
        # 1280 x 800 inside: the frame's size (which differs between Wines) is
        # read from a first sizing and added.
        launcher = self.launcher("150 a\n154\n")
        tool = os.path.join(BUILD_WIN, "tools", "window_tool.exe")

        def size(width, height):
            subprocess.run(["wine", tool, "size", "Zarvel Brimlet", str(width), str(height)], check=True,
                           capture_output=True)
            state = subprocess.run(["wine", tool, "state", "Zarvel Brimlet"], check=True, capture_output=True,
                                   text=True).stdout.split()
            return int(state[1]), int(state[2])

        inside = size(1280, 800)
        size(1280 + 1280 - inside[0], 800 + 800 - inside[1])
        picture = tempfile.mktemp(suffix=".png")
        self.addCleanup(lambda: os.path.exists(picture) and os.remove(picture))
        # The finder's panel: the largest box of its fill, the same in two
        # pictures of the new size in a row (a loaded machine can catch a
        # frame laid out for the size before).
        boxes = [None]

        def settled_panel():
            shot = launcher.shot(picture)
            box = find_colour_box(shot, PANEL, (0, 0, 1280, 800), min_run=400)
            if picture_size(shot) != (1280, 800):
                box = None
            settled = box is not None and box == boxes[-1]
            boxes.append(box)
            return settled

        self.wait_for(settled_panel, "a settled finder at 1280 x 800", 60)
        self.keep(launcher, "finder-1280x800.png")
        left, top, right, bottom = boxes[-1]
        self.assertTrue(left > 0 and top > 0 and right < 1279 and bottom < 799, (left, top, right, bottom))


@unittest.skipUnless(PREFIX, "needs WINEPREFIX (scripts/test.sh sets it)")
class FailedBuildThenAnotherDisc(PadScriptLauncher, PortTestCase):
    def test_after_a_failed_build_a_alone_chooses_another_disc_and_builds(self):
        tag = uuid.uuid4().hex[:8]
        downloads, downloads_on_windows = user_folder("Downloads")
        folder = os.path.join(downloads, "zb second try \u00e4 %s" % tag)
        os.makedirs(folder)
        self.addCleanup(shutil.rmtree, folder, True)
        good = os.path.join(folder, "Zarvel Brimlet.iso")
        failing = os.path.join(folder, "bad dump %s.iso" % tag)
        write_image(good, gamecube_image()[0])
        write_image(failing, gamecube_image()[0])
        os.utime(good, (1e9, 1e9))  # older: the finder offers the failing one first
        launcher = self.launcher(cycle(["a"], 150, 30000, hold=4, gap=56),
                                 {"ZB_STANDIN_STEP_MS": "100", "ZB_STANDIN_FAIL_ISO": "bad dump"})
        launcher.resize_client(1280, 800)  # a Steam Deck's screen

        def commands():
            if not self.port.exists("standin_powershell.txt"):
                return []
            return [line for line in self.port.read("standin_powershell.txt").splitlines()
                    if line.startswith("command:")]

        self.wait_for(lambda: len(commands()) >= 1, "the first build's start", 120)
        self.assertIn("bad dump", commands()[0])
        # Now the good image is the newer one: the finder opened after the failure offers it first.
        os.utime(good, None)
        os.utime(failing, (1e9, 1e9))
        self.wait_for(lambda: len(commands()) >= 2, "the second build, with another disc", 120)
        self.assertIn('-Iso "%s\\%s\\Zarvel Brimlet.iso"' % (downloads_on_windows, os.path.basename(folder)),
                      commands()[1])
        self.wait_for(lambda: self.port.exists("standin_game.txt"), "the game's start after the second build", 120)
        self.assertTrue(self.port.exists("baserom/Zarvel Brimlet.iso"))
        self.keep_for_the_eye(launcher, "second-try.png")

    def test_the_failed_bar_stops_at_its_step_in_the_error_colour(self):
        self.port.write_disc("discs/bad dump.iso")
        launcher = self.launcher("", {"ZB_STANDIN_FAIL_ISO": "bad dump"})
        select_disc = launcher.wait_for_box(BUTTON, (240, 280, 720, 725), timeout=30)
        launcher.choose_disc(select_disc, windows_path(self.port.path("discs/bad dump.iso")))
        launcher.click(*launcher.wait_for_box(MAIN_BUTTON_ENABLED, (700, 735, 1280, 800), timeout=30))
        self.wait_for(lambda: self.port.exists("setup.log"), "the failed build's end", 60)
        # The bar: the error colour from its start to 4/7 of the column, the track after it.
        bar = launcher.wait_for_box(ERROR_BAR, (240, 280, 720, 725), timeout=30)
        picture = self.keep(launcher, "failed-bar.png")
        runs = find_colour_boxes(picture, ERROR_BAR, (240, 280, 720, 725), tolerance=6, min_run=20)
        self.assertEqual(len(runs), 1, runs)
        left, _, right, _ = runs[0]
        column = (1280 - 220 - 60 - 40) / 2  # the Play page's left column at 1280 wide
        self.assertAlmostEqual((right - left + 1) / column, 4 / 7, delta=0.03)
        self.assertIsNotNone(bar)


class QuitWithTheFinderOpen(PadScriptLauncher, PortTestCase):
    def test_alt_f4_with_the_finder_open_ends_normally(self):
        launcher = self.launcher("150 a\n154\n")  # A on "Select disc...": the finder opens and searches
        self.wait_for(lambda: find_colour_box(self.keep(launcher, "finder-open.png"), PANEL, (0, 0, 1280, 800),
                                              min_run=400), "the finder", 60)
        launcher.key("alt+F4")
        self.assertEqual(launcher.wait_exit(), 0)
        self.assertFalse(glob.glob(self.port.path("support/crash-*")), "no crash report")


@unittest.skipUnless(PREFIX, "needs WINEPREFIX (scripts/test.sh sets it)")
class FinderNamesAndFolders(PadScriptLauncher, PortTestCase):
    def setUp(self):
        super().setUp()
        downloads, _ = user_folder("Downloads")
        # Longer than the panel is wide: its list line ends in "...".
        self.image = os.path.join(downloads, "zb Zarvel Brimlet %s %s (USA).iso" % ("x" * 150, uuid.uuid4().hex[:8]))
        write_image(self.image, gamecube_image()[0])
        self.addCleanup(os.remove, self.image)

    def finder_panel(self, launcher, name):
        return find_colour_box(self.keep(launcher, name), PANEL, (0, 0, 1280, 800), min_run=400)

    def test_the_focused_long_name_shows_whole_below_the_list(self):
        launcher = self.launcher("150 a\n154\n")  # A on "Select disc...": the finder opens
        self.wait_for(lambda: self.finder_panel(launcher, "long-name.png"), "the finder", 60)
        # The image is the first good one, so it has the focus; its whole
        # name and details fill the panel's bottom lines (nothing else is there).
        left, top, right, bottom = self.finder_panel(launcher, "long-name.png")
        self.wait_for(lambda: colour_runs(self.keep(launcher, "long-name.png"), NAME_TEXT,
                                          (left + 10, bottom - 60, right - 10, bottom - 4), tolerance=40, min_run=1),
                      "the focused name's whole line at the panel's bottom", 30)

    def test_escape_in_a_folder_goes_up_and_leaves_only_from_the_places(self):
        launcher = self.launcher("150 a\n154\n")
        self.wait_for(lambda: self.finder_panel(launcher, "browse-0.png"), "the finder", 60)
        left, top, right, bottom = self.finder_panel(launcher, "browse-0.png")
        buttons = find_colour_boxes(self.keep(launcher, "browse-0.png"), BUTTON, (left, top, right, top + 150),
                                    min_run=4)
        launcher.click(*centre(min(buttons)))  # Browse folders: the places, the first one focused
        launcher.key("Return")                 # into the first place
        launcher.key("Escape")                 # up one folder: still in the finder
        self.assertTrue(self.finder_panel(launcher, "browse-up.png"), "Escape in a folder left the finder")
        for _ in range(12):                    # up and up to the places, then out
            launcher.key("Escape")
            if not self.finder_panel(launcher, "browse-out.png"):
                break
        self.assertFalse(self.finder_panel(launcher, "browse-out.png"), "Escape at the places leaves the finder")


@unittest.skipUnless(PREFIX, "needs WINEPREFIX (scripts/test.sh sets it)")
class SwitchRoadByAAlone(PadScriptLauncher, PortTestCase):
    def test_a_presses_alone_reach_build_and_install_with_a_test_card(self):
        drives = TestDrives([("s", "floppy", ["atmosphere"])])
        self.addCleanup(drives.remove)
        tag = uuid.uuid4().hex[:8]
        downloads, downloads_on_windows = user_folder("Downloads")
        folder = os.path.join(downloads, "zb switch \u00e4 %s" % tag)
        os.makedirs(folder)
        self.addCleanup(shutil.rmtree, folder, True)
        write_image(os.path.join(folder, "Zarvel Brimlet.iso"), gamecube_image()[0])
        launcher = self.launcher(cycle(["a"], 150, 20000, hold=4, gap=56),
                                 {"ZB_INSTALLER": "switch", "ZB_STANDIN_STEP_MS": "100"},
                                 title="^Zarvel Brimlet - Switch installer$")
        self.wait_for(lambda: self.port.exists("standin_powershell.txt"), "the build's start", 120)
        command = self.port.read("standin_powershell.txt").splitlines()[0]
        self.assertIn('-Iso "%s\\%s\\Zarvel Brimlet.iso" -Target switch -Sd "S:\\."'
                      % (downloads_on_windows, os.path.basename(folder)), command)


if __name__ == "__main__":
    unittest.main()


@unittest.skipUnless(PREFIX, "needs WINEPREFIX (scripts/test.sh sets it)")
class HashedRefusalByAAlone(PadScriptLauncher, PortTestCase):
    def test_a_hash_that_refuses_the_image_never_leads_to_the_build(self):
        # The port's list wants another whole disc: the image passes its look,
        # then its hash finds it differs. A alone, again and again, must then
        # go back to "Select disc..." (the finder), never to the build.
        tag = uuid.uuid4().hex[:8]
        downloads, _ = user_folder("Downloads")
        folder = os.path.join(downloads, "zb hashed refusal \u00e4 %s" % tag)
        os.makedirs(folder)
        self.addCleanup(shutil.rmtree, folder, True)
        image = gamecube_image()[0]
        write_image(os.path.join(folder, "Zarvel Brimlet [USA].iso"), image)
        # A whole dump of the image's size with another SHA-1: hashed, then refused.
        self.port.write("launcher/discs.txt", "disc K4WM2T 0 %d %s Zarvel Brimlet (USA)\n" % (len(image), "0" * 40))
        launcher = self.launcher(cycle(["a"], 150, 40000, hold=4, gap=56), {"ZB_STANDIN_STEP_MS": "100"})
        self.wait_for(lambda: self.port.exists("saves/disc_checks.txt"), "the image's hash", 180)
        # Ten more seconds of A presses (about ten of them) after the refusal.
        deadline = time.time() + 10
        while time.time() < deadline:
            self.assertFalse(self.port.exists("standin_powershell.txt"), "a build started with a refused image")
            time.sleep(0.5)
        self.assertFalse(self.port.exists("standin_powershell.txt"), "a build started with a refused image")
        self.keep_for_the_eye(launcher, "hashed-refusal.png")
