"""When something goes wrong: Copy log after a failed build (the clipboard
read back on the Windows side), a support file with the failing lines, the
Wine version and no user name, and a crash that leaves a minidump the next
start speaks of."""
import glob
import os
import re
import struct
import subprocess
import unittest

from disc_image import gamecube_image, write_image
from harness import BUILD_WIN, PortTestCase, VisibleLauncher, centre, find_colour_boxes, install_built_game, \
    run_launcher, windows_path

BUTTON = (38, 46, 71)
MAIN_BUTTON_ENABLED = (235, 184, 61)
FOOTER = (700, 735, 1280, 800)
LEFT_COLUMN = (240, 280, 720, 725)
PAGE = (240, 280, 1280, 725)
ABOUT_ENTRY = (100, 350)
WINDOW_TOOL = os.path.join(BUILD_WIN, "tools", "window_tool.exe")


def wine_output(*args):
    return subprocess.run(["wine"] + list(args), capture_output=True, timeout=60,
                          stdin=subprocess.DEVNULL).stdout.decode("utf-8", "replace")


def user_profile():
    """The Wine user's profile folder: (Windows path, Linux path)."""
    windows = wine_output("cmd", "/c", "echo %USERPROFILE%").strip()
    linux = subprocess.run(["winepath", "-u", windows], capture_output=True, text=True).stdout.strip()
    return windows, linux


def minidump_exception_code(path):
    """The exception code of a minidump's exception stream (None without one)."""
    with open(path, "rb") as f:
        data = f.read()
    signature, _, streams, directory = struct.unpack_from("<4sIII", data, 0)
    if signature != b"MDMP":
        return None
    for i in range(streams):
        kind, size, rva = struct.unpack_from("<III", data, directory + 12 * i)
        if kind == 6:  # ExceptionStream: thread id, alignment, then the record's code
            return struct.unpack_from("<I", data, rva + 8)[0]
    return None


class FailedBuildHelp(PortTestCase):
    port_options = {"banner": True}

    def test_copy_log_and_a_support_file_without_the_user_name(self):
        profile_windows, profile_linux = user_profile()
        user = profile_windows.rstrip("\\").split("\\")[-1]
        folder = os.path.join(profile_linux, "Mes jeux \u00e9t\u00e9")
        os.makedirs(folder, exist_ok=True)
        self.addCleanup(subprocess.run, ["rm", "-rf", folder])
        write_image(os.path.join(folder, "disc.iso"), gamecube_image()[0])
        launcher = VisibleLauncher(self.port, {"ZB_STANDIN_EXIT": "5"})
        self.addCleanup(launcher.kill)
        select_disc = launcher.wait_for_box(BUTTON, LEFT_COLUMN, timeout=30)
        launcher.choose_disc(select_disc, profile_windows + "\\Mes jeux \u00e9t\u00e9\\disc.iso")
        launcher.click(*launcher.wait_for_box(MAIN_BUTTON_ENABLED, FOOTER, timeout=30))  # INSTALL AND PLAY
        self.wait_for(lambda: self.port.exists("setup.log"), "the failed build's end")

        # Copy log and Open setup.log: the progress panel's buttons (the
        # stand-in left a game behind, so no "Select disc..." beside them).
        copy = find_colour_boxes(self.keep(launcher, "failed.png"), BUTTON, LEFT_COLUMN, min_run=4)
        self.assertEqual(len(copy), 2, copy)
        copy.sort(key=lambda box: box[0])
        launcher.click(*centre(copy[0]))
        copied = wine_output(WINDOW_TOOL, "clipboard", "-")
        self.assertIn("== 1/7 Checking the disc image\r\n", copied)
        self.assertTrue(copied.endswith("Failed with exit code 5\r\n"), copied[-200:])
        self.assertNotIn("\n", copied.replace("\r\n", ""))

        # About: Save a support file (the first button of the second row).
        launcher.click(*ABOUT_ENTRY)
        buttons = find_colour_boxes(self.keep(launcher, "about.png"), BUTTON, PAGE, min_run=4)
        launcher.click(*centre(buttons[3]))
        self.wait_for(lambda: glob.glob(self.port.path("support/support-*.txt")), "the support file")
        with open(glob.glob(self.port.path("support/support-*.txt"))[0], encoding="utf-8", newline="") as f:
            text = f.read()
        self.assertIn("Failed with exit code 5\r\n", text)
        # The time it was written first, with the zone's offset; no crash yet.
        self.assertRegex(text, r"^Zarvel Brimlet launcher support file\r\n"
                               r"Written: \d{4}-\d\d-\d\d \d\d:\d\d:\d\d \(UTC[+-]\d\d:\d\d\)\r\n")
        self.assertIn("== Crash reports in support\\\r\nnone\r\n", text)
        self.assertRegex(text, r"Wine: \d+\.\d+")
        self.assertIn("Chosen: %USERPROFILE%\\Mes jeux \u00e9t\u00e9\\disc.iso (43008 bytes, ID K4WM2T): Zarvel Brimlet "
                      "(USA), K4WM2T, disc 1, revision 0: its header and file table are sound.", text)
        self.assertNotIn(profile_windows.lower(), text.lower())
        self.assertIsNone(re.search(r"\b%s\b" % re.escape(user), text, re.IGNORECASE), "the user name is in it")

        # After a restart the support file still says what the maintainers
        # need: the port folder, the last setup command, the window, setup.log.
        launcher.kill()
        for name in glob.glob(self.port.path("support/support-*.txt")):
            os.remove(name)
        launcher = VisibleLauncher(self.port, {})
        self.addCleanup(launcher.kill)
        launcher.click(*ABOUT_ENTRY)
        buttons = find_colour_boxes(self.keep(launcher, "about again.png"), BUTTON, PAGE, min_run=4)
        launcher.click(*centre(buttons[3]))
        self.wait_for(lambda: glob.glob(self.port.path("support/support-*.txt")), "the support file after a restart")
        with open(glob.glob(self.port.path("support/support-*.txt"))[0], encoding="utf-8", newline="") as f:
            text = f.read()
        self.assertIn("Failed with exit code 5\r\n", text)
        self.assertRegex(text, r"Port folder: .+\r\n")
        self.assertIn("Last setup command: powershell.exe -NoProfile -ExecutionPolicy Bypass -File \"setup\\setup.ps1\" ",
                      text)
        self.assertRegex(text, r'Last setup command: [^\r\n]* -Iso "%USERPROFILE%\\Mes jeux \u00e9t\u00e9\\disc\.iso"')
        self.assertRegex(text, r"Window: \d+ x \d+ at \d+ DPI\r\n")
        self.assertNotIn(profile_windows.lower(), text.lower())


class CrashReport(PortTestCase):
    port_options = {"banner": True}

    def test_a_crash_leaves_a_minidump_and_the_next_start_says_so(self):
        install_built_game(self.port)
        code = run_launcher(self.port, {"ZB_TEST_CRASH_AT_FRAME": "30"}, timeout=60)
        self.assertEqual(code & 0xFFFFFFFF, 0xC0000005)
        dumps = glob.glob(self.port.path("support/crash-*.dmp"))
        self.assertEqual(len(dumps), 1)
        self.assertEqual(minidump_exception_code(dumps[0]), 0xC0000005)
        with open(dumps[0][:-4] + ".txt") as f:
            report = f.read()
        self.assertIn("Exception code: 0xC0000005", report)
        self.assertIn("Module: ZarvelBrimletLauncher.exe + 0x", report)
        # A failing test's message names the function, found in the build's link map.
        self.assertIn("In the code: crash_notice_frame() + 0x", self.port.wine_log())
        # And the callers on the faulting thread's stack, read from the minidump.
        stack = self.port.wine_log().split("Return addresses on its stack, from the top:\n", 1)
        self.assertEqual(len(stack), 2, self.port.wine_log())
        self.assertIn("run_frame_loop(FrameHooks const&) + 0x", stack[1])

        # The next start: the line with its button until something starts.
        launcher = VisibleLauncher(self.port, {"ZB_STANDIN_GAME_MS": "1000"})
        self.addCleanup(launcher.kill)
        # Open the support folder and, beside it, Report a problem and Dismiss.
        self.wait_for(lambda: len(find_colour_boxes(self.keep(launcher, "after-crash.png"), BUTTON, LEFT_COLUMN,
                                                    min_run=4)) == 3, "the crash line's three buttons", 15)
        report = sorted(find_colour_boxes(self.keep(launcher, "after-crash.png"), BUTTON, LEFT_COLUMN, min_run=4))[1]
        launcher.click(*centre(report))
        # Its address stays in sight with Copy address (no browser needed).
        self.wait_for(lambda: len(find_colour_boxes(self.keep(launcher, "address.png"), BUTTON, LEFT_COLUMN,
                                                    min_run=4)) == 4, "Copy address", 15)
        buttons = find_colour_boxes(self.keep(launcher, "address.png"), BUTTON, LEFT_COLUMN, min_run=4)
        launcher.click(*centre(max(buttons, key=lambda box: box[1])))  # the lowest: Copy address
        self.wait_for(lambda: wine_output(WINDOW_TOOL, "clipboard", "-").startswith(
            "https://github.com/tarnwick/zarvel-brimlet-recomp/issues/new?title="), "the address on the clipboard", 15)
        launcher.click(*launcher.wait_for_box(MAIN_BUTTON_ENABLED, FOOTER, timeout=30))  # PLAY
        self.wait_for(lambda: not self.port.exists("support/crash_unseen"), "the notice's end", 15)
        self.assertEqual(find_colour_boxes(self.keep(launcher, "after-play.png"), BUTTON, LEFT_COLUMN, min_run=4), [])
        # A support file lists the crash report with its time and code. About:
        # Project page, Report a problem, Open the game folder; Copy address
        # (pressed above); then Save a support file.
        launcher.click(*ABOUT_ENTRY)
        buttons = find_colour_boxes(self.keep(launcher, "about-after-crash.png"), BUTTON, PAGE, min_run=4)
        self.assertGreaterEqual(len(buttons), 5, buttons)
        launcher.click(*centre(buttons[4]))
        self.wait_for(lambda: glob.glob(self.port.path("support/support-*.txt")), "the support file")
        with open(glob.glob(self.port.path("support/support-*.txt"))[0], encoding="utf-8", newline="") as f:
            text = f.read()
        self.assertRegex(text, r"== Crash reports in support\\\r\ncrash-\d{8}-\d{6}\.txt: \d{4}-\d\d-\d\d "
                               r"\d\d:\d\d:\d\d, 0xC0000005 \(an access violation\)\r\n")


class CrashKinds(PortTestCase):
    def test_a_stack_overflow_and_an_uncaught_exception_leave_a_report_too(self):
        cases = [("30:stack", 0xC00000FD, "Exception code: 0xC00000FD (a stack overflow)"),
                 ("30:throw", 0xE06D7363,
                  "Exception code: 0xE06D7363 (an uncaught C++ exception: the test's uncaught exception)")]
        for knob, code, line in cases:
            with self.subTest(knob):
                for old in glob.glob(self.port.path("support/*")):
                    os.remove(old)
                exit_code = run_launcher(self.port, {"ZB_TEST_CRASH_AT_FRAME": knob}, timeout=60)
                self.assertEqual(exit_code & 0xFFFFFFFF, code)
                texts = glob.glob(self.port.path("support/crash-*.txt"))
                self.assertEqual(len(texts), 1)
                with open(texts[0]) as f:
                    self.assertIn(line, f.read())
                self.assertTrue(self.port.exists("support/crash_unseen"), "the marker for the next start")
                dumps = glob.glob(self.port.path("support/crash-*.dmp"))
                self.assertEqual(len(dumps), 1)
                self.assertEqual(minidump_exception_code(dumps[0]), code)


    def test_a_second_fault_while_reporting_ends_at_once_with_the_first_code(self):
        # The reporter faults after the text and the marker: the process ends
        # with the access violation's code, not the second fault's, and
        # without waiting out the filter's 60 s bound.
        exit_code = run_launcher(self.port, {"ZB_TEST_CRASH_AT_FRAME": "30:twice"}, timeout=45)
        self.assertEqual(exit_code & 0xFFFFFFFF, 0xC0000005)
        texts = glob.glob(self.port.path("support/crash-*.txt"))
        self.assertEqual(len(texts), 1)
        with open(texts[0]) as f:
            self.assertIn("Exception code: 0xC0000005 (an access violation)", f.read())
        self.assertTrue(self.port.exists("support/crash_unseen"))
        self.assertEqual(glob.glob(self.port.path("support/crash-*.dmp")), [], "the dump came after the second fault")


class QuitWhileWorking(PortTestCase):
    """Quitting while the launcher's own threads work ends normally: every
    thread is joined, or finished, before the process's end."""

    def test_quit_right_after_save_a_support_file(self):
        launcher = VisibleLauncher(self.port)
        self.addCleanup(launcher.kill)
        launcher.wait_for_box(BUTTON, LEFT_COLUMN, timeout=30)
        launcher.click(*ABOUT_ENTRY)
        buttons = find_colour_boxes(self.keep(launcher, "about-quit.png"), BUTTON, PAGE, min_run=4)
        # One xdotool command: the click and Alt+F4 a few milliseconds apart.
        x, y = centre(buttons[3])
        subprocess.run(["xdotool", "mousemove", "--window", launcher.window, str(x), str(y), "click", "1",
                        "key", "alt+F4"], check=True, timeout=30)
        self.assertEqual(launcher.wait_exit(), 0)
        self.assertEqual(glob.glob(self.port.path("support/crash-*")), [], "no crash report")
        self.assertEqual(len(glob.glob(self.port.path("support/support-*.txt"))), 1, "the support file was finished")


if __name__ == "__main__":
    unittest.main()
