"""The player's saves backed up outside the port folder before a build and
each time the game starts, and a card the game damaged as it crashed brought
back by a pad, byte for byte, in three presses of A on the Game page."""
import os
import time

from harness import PortTestCase, install_built_game, run_launcher, windows_path
from test_controllers import PadScriptLauncher, presses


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
