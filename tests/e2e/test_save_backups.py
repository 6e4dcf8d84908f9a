"""The player's saves backed up outside the port folder before a build and
each time the game starts, a card the game damaged as it crashed brought
back by a pad, byte for byte, in three presses of A on the Game page, and
the saves moved to another port folder by pad through one zip."""
import os
import time

from harness import Port, PortTestCase, install_built_game, run_launcher, windows_path
from test_controllers import PadScriptLauncher, cycle, presses


def backups_in(folder):
    """The finished backups' folders and their manifests' reasons, oldest first."""
    if not os.path.isdir(folder):
        return []
    found = []
    for name in sorted(os.listdir(folder)):
        manifest = os.path.join(folder, name, "manifest.txt")
        if name.startswith(".partial-") or not os.path.exists(manifest):
            continue
        with open(manifest) as f:
            why = [line[4:] for line in f.read().splitlines() if line.startswith("why ")]
        found.append((name, why[0] if why else ""))
    return found


class BackupsBeforeRiskySteps(PortTestCase):
    def test_a_build_leaves_a_backup_outside_the_port(self):
        backups = self.port.root + " save backups \u00e9t\u00e9 [x]"
        self.addCleanup(lambda: os.path.isdir(backups) and __import__("shutil").rmtree(backups))
        card = os.urandom(512 * 1024)
        self.port.write("saves/card_a.raw", card, "wb")
        self.port.write("saves/controls.ini", "key.A=J\n")
        self.port.write_disc("discs/disc \u00e4.iso")
        code = run_launcher(self.port, {"ZB_LAUNCHER_INSTALL": windows_path(self.port.path("discs/disc \u00e4.iso")),
                                        "ZB_SAVE_BACKUPS": windows_path(backups)}, timeout=120)
        self.assertEqual(code, 0, self.port.wine_log())
        made = backups_in(backups)
        self.assertEqual([why for _, why in made], ["before a build"], made)
        with open(os.path.join(backups, made[0][0], "card_a.raw"), "rb") as f:
            self.assertEqual(f.read(), card)
        # Told in the build's log, its first line.
        self.assertIn("\n  Saves backed up before a build.\n", self.port.read("launcher_test.txt"))


class RestoreByPad(PadScriptLauncher, PortTestCase):
    def test_a_card_damaged_in_a_crash_comes_back_by_three_presses_of_a(self):
        install_built_game(self.port)
        backups = self.port.root + " save backups"
        self.addCleanup(lambda: os.path.isdir(backups) and __import__("shutil").rmtree(backups))
        card = os.urandom(512 * 1024)
        self.port.write("saves/card_a.raw", card, "wb")
        # PLAY (the lowest control: enough downs end there), then, long after
        # the game's end, RB twice to the Game page, down to "Restore a
        # backup...", and A three times.
        script = presses(*(["dpdown"] * 30 + ["a"]))
        script += presses("rightshoulder", "rightshoulder", "dpdown", "a", "a", "a", start=6000, gap=30)
        launcher = self.launcher(script, {"ZB_STANDIN_GAME_CARD": "2", "ZB_SAVE_BACKUPS": windows_path(backups)})
        self.wait_for(lambda: self.port.exists("standin_game.txt"), "the game's start", 60)
        # The game ends (crashing, its card cut short); the player comes back
        # to the launcher's window (Xvfb has no window manager to give it back).
        self.wait_for(lambda: len(self.port.read("saves/card_a.raw", "rb")) == 100, "the damaged card", 60)
        time.sleep(1.5)  # the stand-in ends as it writes it
        launcher.click(700, 40)  # the banner: presses nothing
        self.wait_for(lambda: len(backups_in(backups)) == 2, "the restore (a second backup: before it)", 120)
        self.keep_for_the_eye(launcher, "restored.png")
        self.wait_for(lambda: self.port.read("saves/card_a.raw", "rb") == card, "the card back, byte for byte", 30)
        self.assertEqual([why for _, why in backups_in(backups)], ["before the game started", "before a restore"])


class MoveSavesByPad(PadScriptLauncher, PortTestCase):
    """Saves exported from one port folder by pad (Export saves..., the
    Downloads place, Use this folder) and imported into another one (Import
    saves..., the zip the finder found): the card comes over byte for byte,
    the other port's own saves are backed up first, and the zip is an
    ordinary one."""

    def test_export_then_import_into_another_port_folder(self):
        import shutil
        import uuid
        import zipfile
        from harness import user_folder

        downloads, downloads_on_windows = user_folder("Downloads")
        before = set(os.listdir(downloads))
        card = os.urandom(512 * 1024)
        self.port.write("saves/card_a.raw", card, "wb")
        self.port.write("saves/settings.ini", "fov=95\n")
        backups = self.port.root + " backups"
        self.addCleanup(lambda: os.path.isdir(backups) and shutil.rmtree(backups))
        # The Game page (RB twice), down past "Restore a backup..." to "Export
        # saves...", A: the finder at the places with Downloads first, A opens
        # it with "Use this folder" focused, A writes the zip there.
        script = presses("rightshoulder", "rightshoulder", "dpdown", "dpdown", "a", "a", "a", gap=40)
        launcher = self.launcher(script, {"ZB_SAVE_BACKUPS": windows_path(backups)})

        def exported():
            return [name for name in set(os.listdir(downloads)) - before
                    if name.startswith("Zarvel Brimlet saves ") and name.endswith(".zip")]
        self.wait_for(lambda: exported(), "the zip in Downloads", 90)
        made = os.path.join(downloads, exported()[0])
        self.addCleanup(lambda: os.path.exists(made) and os.remove(made))
        self.keep_for_the_eye(launcher, "exported.png")
        launcher.kill()
        with zipfile.ZipFile(made) as archive:  # what any tool opens
            self.assertIsNone(archive.testzip())
            self.assertEqual(sorted(archive.namelist()), ["manifest.txt", "saves/card_a.raw", "saves/settings.ini"])
            self.assertEqual(archive.read("saves/card_a.raw"), card)

        # Carried over to a folder with a blank, non-ASCII letters and [ ].
        stick = os.path.join(downloads, "zb stick [\u00e9] \u65e5 %s" % uuid.uuid4().hex[:8])
        os.makedirs(stick)
        self.addCleanup(shutil.rmtree, stick, True)
        carried = os.path.join(stick, os.path.basename(made))
        shutil.move(made, carried)

        other = Port()
        self.addCleanup(other.remove)
        their_card = os.urandom(512 * 1024)
        other.write("saves/card_a.raw", their_card, "wb")
        other_backups = other.root + " backups \u00e9t\u00e9 [x]"
        self.addCleanup(lambda: os.path.isdir(other_backups) and shutil.rmtree(other_backups))
        # "Import saves..." is right of "Export saves...". A opens the finder;
        # A again and again until the zip it finds has the focus (a loaded
        # machine's search may take a while; an A before it presses nothing).
        script = presses("rightshoulder", "rightshoulder", "dpdown", "dpdown", "dpright", gap=40)
        script += cycle(["a"], 700, 20000, hold=4, gap=120)
        self.port, mine = other, self.port
        try:
            launcher = self.launcher(script, {"ZB_SAVE_BACKUPS": windows_path(other_backups)})
        finally:
            self.port = mine
        self.wait_for(lambda: other.read("saves/card_a.raw", "rb") == card, "the card imported, byte for byte", 120)
        self.wait_for(lambda: other.exists("saves/settings.ini"), "settings.ini imported", 30)
        self.assertEqual(other.read("saves/settings.ini"), "fov=95\n")
        kept = backups_in(other_backups)
        self.assertEqual(kept[0][1], "before an import", kept)
        with open(os.path.join(other_backups, kept[0][0], "card_a.raw"), "rb") as f:
            self.assertEqual(f.read(), their_card)
        self.keep_for_the_eye(launcher, "imported.png")
