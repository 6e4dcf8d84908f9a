"""Runs the real launcher exe under Wine in a fresh temporary port folder.

Every run has a time limit: a launcher that hangs is killed and the test
fails. So has every external command the suite runs (import, identify,
xdotool, wine and the tools): one that does not end within its limit (120 s
unless the call gives its own) fails its test with a message naming it,
instead of hanging the suite (ImageMagick's import, given a window that has
gone, waits for a mouse click). The build folder comes from ZB_BUILD_WIN
(scripts/test.sh sets it); WINEPREFIX and DISPLAY come from scripts/wine_env.sh.
"""
import os
import re
import shutil
import subprocess
import tempfile
import time
import unittest

import crash_reports
from disc_image import gamecube_image, write_image

TOOL_TIME_LIMIT = 120
_run_without_limit = subprocess.run


def _run_with_limit(args, *more, timeout=None, **options):
    limit = TOOL_TIME_LIMIT if timeout is None else timeout
    try:
        return _run_without_limit(args, *more, timeout=limit, **options)
    except subprocess.TimeoutExpired:
        shown = args if isinstance(args, str) else " ".join(str(a) for a in args[:6])
        raise AssertionError("the command %r did not end within %s s" % (shown, limit)) from None


# For every module of the suite (check_output goes through run too).
subprocess.run = _run_with_limit

HERE = os.path.dirname(os.path.abspath(__file__))
BUILD_WIN = os.environ.get("ZB_BUILD_WIN", os.path.join(HERE, "..", "..", "build", "win"))
LAUNCHER_EXE = os.path.join(BUILD_WIN, "ZarvelBrimletLauncher.exe")
STANDINS = os.path.join(BUILD_WIN, "standins")
EXIT_CODE_RUNNER = os.path.join(BUILD_WIN, "tools", "exit_code_runner.exe")
BANNER = os.path.join(BUILD_WIN, "demo", "launcher", "banner.jpg")


def user_folder(name):
    """The Wine user's known folder: its Unix folder (Wine links it to the
    Unix home's) and its Windows path, as the launcher sees it."""
    users = os.path.join(os.environ["WINEPREFIX"], "drive_c", "users")
    for user in sorted(os.listdir(users)):
        folder = os.path.join(users, user, name)
        if user != "Public" and os.path.isdir(folder):
            return os.path.realpath(folder), "C:\\users\\%s\\%s" % (user, name)
    raise AssertionError("no %s folder in the Wine prefix" % name)


def windows_path(path):
    """Linux path as Wine sees it through drive Z:."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


class Port:
    """A fresh port folder: VERSION, setup\\setup.ps1 and the launcher exe."""

    def __init__(self, exe_name="ZarvelBrimletLauncher.exe", banner=False, version="1.0.0\n"):
        self.root = tempfile.mkdtemp(prefix="zb_port_")
        os.makedirs(self.path("setup"))
        self.write("setup/setup.ps1", "# stand-in target of -File\n")
        if version is not None:
            self.write("VERSION", version)
        if banner:
            os.makedirs(self.path("launcher"), exist_ok=True)
            shutil.copy(BANNER, self.path("launcher/banner.jpg"))
        self.exe = self.path(exe_name)
        self.wine_log_path = self.root + ".wine.log"  # beside the port, for failing runs
        shutil.copy(LAUNCHER_EXE, self.exe)

    def path(self, relative):
        return os.path.join(self.root, *relative.replace("\\", "/").split("/"))

    def write(self, relative, text, mode="w"):
        full = self.path(relative)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, mode) as f:
            f.write(text)

    def write_disc(self, relative, game_id=b"K4WM2T", padded_to=0):
        """A small disc image with a sound structure (see disc_image.py)."""
        write_image(self.path(relative), gamecube_image(game_id)[0], padded_to)

    def read(self, relative, mode="r"):
        with open(self.path(relative), mode) as f:
            return f.read()

    def exists(self, relative):
        return os.path.exists(self.path(relative))

    def wine_log(self):
        """The end of Wine's messages of this port's launcher runs."""
        try:
            with open(self.wine_log_path, errors="replace") as log:
                messages = log.read()[-3000:]
        except OSError:
            messages = ""
        # A crash leaves its report in support\: where it was is the best clue.
        crashes = crash_reports.describe(self.root, LAUNCHER_EXE)
        return messages + ("\nThe launcher's crash reports:\n" + crashes if crashes else "")

    def remove(self):
        shutil.rmtree(self.root, ignore_errors=True)
        # What lives beside the folder goes with it, also after a test that
        # failed before it read the exit code.
        for beside in (self.wine_log_path, self.root + ".exit_code"):
            if os.path.exists(beside):
                os.remove(beside)


class LauncherTimeout(AssertionError):
    pass


def launcher_environment(env=None, with_standins=True):
    """This process's environment without its ZB_ variables, the stand-ins on
    WINEPATH, and the run's own variables."""
    full_env = {key: value for key, value in os.environ.items()
                if not key.startswith("ZB_") or key == "ZB_BUILD_WIN"}
    full_env["WINEPATH"] = windows_path(STANDINS) if with_standins else ""
    full_env.update(env or {})
    return full_env


def read_exit_code(report, unix_code):
    """The Windows exit code the runner wrote, or the Unix one when the runner
    itself did not finish."""
    try:
        with open(report) as f:
            return int(f.read())
    except (OSError, ValueError):
        return unix_code
    finally:
        if os.path.exists(report):
            os.remove(report)


def run_windows_program(program, arguments, env, output, timeout):
    """Runs a console program through the exit-code runner, its output to the
    open file `output`; returns its Windows exit code."""
    report = tempfile.mktemp(suffix=".exit_code")
    unix_code = subprocess.run(["wine", EXIT_CODE_RUNNER, windows_path(report), windows_path(program)] + arguments,
                               env=env, stdout=output, stderr=subprocess.STDOUT, timeout=timeout).returncode
    return read_exit_code(report, unix_code)


def run_windows_unit_tests(gtest_filter, env):
    """Runs the Windows unit tests matching the filter under Wine with `env`;
    returns (exit code, their output)."""
    # Output through a file: Wine's helper processes may keep a pipe open.
    with tempfile.TemporaryFile(mode="w+") as out:
        code = run_windows_program(os.path.join(BUILD_WIN, "launcher_tests.exe"),
                                   ["--gtest_filter=" + gtest_filter, "--gtest_brief=1"], env, out, timeout=120)
        out.seek(0)
        return code, out.read()


class LauncherProcess:
    """The launcher started through the exit-code runner, so its exit code is
    the one it returned even when Wine kills its slow Unix side with SIGKILL.
    Wine's own messages go to a file beside the port, for failing runs."""

    started = 0  # launcher runs of this process, all tests together

    def __init__(self, port, env=None, with_standins=True, exe=None, cwd=None):
        LauncherProcess.started += 1
        self.port = port
        self.report = port.root + ".exit_code"
        with open(port.wine_log_path, "ab") as log:
            self.process = subprocess.Popen(
                ["wine", EXIT_CODE_RUNNER, windows_path(self.report), windows_path(exe or port.exe)],
                cwd=cwd or port.root, env=launcher_environment(env, with_standins),
                stdout=log, stderr=log, start_new_session=True)

    def running(self):
        return self.process.poll() is None

    def wait(self, timeout):
        """The launcher's exit code; a run longer than `timeout` seconds is
        killed and fails the test."""
        try:
            unix_code = self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.kill()
            raise LauncherTimeout("the launcher did not end within %s s; Wine's messages:\n%s"
                                  % (timeout, self.port.wine_log()))
        if not os.path.exists(self.report):
            # The runner itself did not finish (Wine could not start it, or
            # it was killed): what Wine said is the only clue.
            print("\nthe exit-code runner wrote no code (wine ended with %d); Wine's messages:\n%s"
                  % (unix_code, self.port.wine_log()))
        return read_exit_code(self.report, unix_code)

    def kill(self):
        if self.running():
            self.process.kill()
            self.process.wait()
            # The launcher is the runner's child; end it and anything it started.
            subprocess.run(["wineserver", "-k"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def run_launcher(port, env=None, timeout=60, with_standins=True, exe=None, cwd=None):
    """Runs the launcher to its end (started in `cwd`, by default the port
    folder); returns the exit code. A run longer than `timeout` seconds is
    killed and fails the test."""
    code = LauncherProcess(port, env, with_standins, exe, cwd).wait(timeout)
    if code not in (0, 1) or os.environ.get("ZB_SHOW_WINE_LOG"):
        print("\nwine exit code %d; its messages:\n%s" % (code, port.wine_log()))
    return code


def pixel(png, x, y):
    """(r, g, b, a) of one pixel, read with ImageMagick."""
    out = subprocess.check_output(
        ["convert", png, "-crop", "1x1+%d+%d" % (x, y), "-depth", "8", "txt:-"], text=True)
    # "0,0: (20,24,36,255)  #141824FF  srgba(...)"
    values = out.splitlines()[1].split("(")[1].split(")")[0].split(",")
    numbers = [int(float(v)) for v in values]
    if len(numbers) == 3:
        numbers.append(255)
    return tuple(numbers[:4])


def region_pixels(png, region):
    """The RGB bytes of region (x0, y0, x1, y1) of the picture."""
    x0, y0, x1, y1 = region
    return subprocess.check_output(["convert", png, "-crop", "%dx%d+%d+%d" % (x1 - x0, y1 - y0, x0, y0),
                                    "-depth", "8", "rgb:-"], timeout=30)


def colour_runs(png, colour, region, tolerance=6, min_run=20):
    """(start, end, y) of every horizontal run of at least `min_run` pixels of
    `colour` inside region (x0, y0, x1, y1): fills, not text of that colour."""
    width, height = picture_size(png)
    raw = subprocess.check_output(["convert", png, "-depth", "8", "rgb:-"])
    x0, y0, x1, y1 = region
    runs = []
    for y in range(max(0, y0), min(height, y1)):
        row = raw[y * width * 3:(y + 1) * width * 3]
        run_start = None
        for x in range(max(0, x0), min(width, x1) + 1):
            inside = x < min(width, x1) and all(abs(row[x * 3 + i] - colour[i]) <= tolerance for i in range(3))
            if inside and run_start is None:
                run_start = x
            elif not inside and run_start is not None:
                if x - run_start >= min_run:
                    runs.append((run_start, x - 1, y))
                run_start = None
    return runs


def find_colour_box(png, colour, region, tolerance=6, min_run=40, rightmost=False):
    """Bounding box (x0, y0, x1, y1) of the runs of `colour` inside region, or
    None: a button's fill. With `rightmost`, only the runs that start furthest
    right count (a button right of a bar of the same fill)."""
    runs = colour_runs(png, colour, region, tolerance, min_run)
    if rightmost and runs:
        last = max(start for start, _, _ in runs)
        runs = [run for run in runs if run[0] >= last - 2]
    if not runs:
        return None
    return (min(r[0] for r in runs), min(r[2] for r in runs), max(r[1] for r in runs), max(r[2] for r in runs))


def find_colour_boxes(png, colour, region, tolerance=6, min_run=20):
    """Every box of `colour` inside region, top to bottom: runs joined with the
    runs they touch on the rows above. Buttons and check boxes come back one
    box each."""
    boxes = []  # [x0, y0, x1, y1], the last row of each extends it
    for start, end, y in colour_runs(png, colour, region, tolerance, min_run):
        for box in boxes:
            if box[3] >= y - 1 and start <= box[2] and end >= box[0]:
                box[0], box[2], box[3] = min(box[0], start), max(box[2], end), y
                break
        else:
            boxes.append([start, y, end, y])
    return sorted((tuple(box) for box in boxes), key=lambda box: (box[1], box[0]))


def centre(box):
    return ((box[0] + box[2]) // 2, (box[1] + box[3]) // 2)


def picture_size(png):
    out = subprocess.check_output(["identify", "-format", "%w %h", png], text=True)
    w, h = out.split()
    return int(w), int(h)


def install_built_game(port):
    """A port whose game is built (the game stand-in) with its disc in baserom\\."""
    os.makedirs(port.path("build/host-mingw"))
    shutil.copy(os.path.join(STANDINS, "zarvelbrimlet_standin.exe"), port.path("build/host-mingw/zarvelbrimlet.exe"))
    port.write_disc("baserom/game.iso")


class PortTestCase(unittest.TestCase):
    """Gives each test a fresh port folder, removed afterwards."""

    port_options = {}

    def setUp(self):
        self.port = Port(**self.port_options)
        self.addCleanup(self.port.remove)

    def keep_for_the_eye(self, launcher, name):
        """A screenshot nothing checks, for a person looking at a run: taken
        only when ZB_KEEP_SHOTS names a folder."""
        if os.environ.get("ZB_KEEP_SHOTS"):
            self.keep(launcher, name)

    def keep(self, launcher, name):
        """A screenshot of a visible launcher, kept in ZB_KEEP_SHOTS (or the port)."""
        shots = os.environ.get("ZB_KEEP_SHOTS") or self.port.path("shots")
        os.makedirs(shots, exist_ok=True)
        return launcher.shot(os.path.join(shots, name))

    def wait_for(self, condition, what, timeout=60):
        deadline = time.time() + timeout
        while not condition():
            if time.time() > deadline:
                self.fail("%s did not happen within %s s" % (what, timeout))
            time.sleep(0.3)

    def shot(self, name="shot.png", env=None, timeout=60):
        """A screenshot run; returns the picture's Linux path."""
        run_env = {"ZB_LAUNCHER_SHOT": name}
        run_env.update(env or {})
        code = run_launcher(self.port, run_env, timeout=timeout)
        self.assertEqual(code, 0, self.port.wine_log())
        picture = self.port.path(name)
        self.assertTrue(os.path.exists(picture), "no picture was written")
        keep = os.environ.get("ZB_KEEP_SHOTS")
        if keep:
            os.makedirs(keep, exist_ok=True)
            shutil.copy(picture, os.path.join(keep, "%s-%s" % (self.id().split(".")[-1], name)))
        return picture


DISC_DIALOG_TITLE = "Select your Zarvel Brimlet"


def restart_wine():
    """Ends the prefix's Wine and starts it again: its helpers read the DPI
    and the drive types when they start. The new server and helpers get no
    pipe of ours (they outlive the call and would hold a reader's pipe open)."""
    for flag in ("-k", "-w"):
        subprocess.run(["wineserver", flag], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    quiet = {"stdin": subprocess.DEVNULL, "stdout": subprocess.DEVNULL, "stderr": subprocess.DEVNULL}
    subprocess.run(["wineserver", "-p"], **quiet)
    subprocess.run(["wine", "cmd", "/c", "exit"], timeout=120, **quiet)


def dialog_edit_texts(title_start):
    """The texts of the edit boxes of the shown dialog whose title starts so."""
    found = subprocess.run(["wine", os.path.join(BUILD_WIN, "tools", "window_tool.exe"), "edit-texts", title_start],
                           capture_output=True, timeout=60)
    return found.stdout.decode("utf-8", "replace").splitlines()


def visible_windows(title_pattern):
    """The visible windows whose title matches the pattern (xdotool's), oldest first."""
    return subprocess.run(["xdotool", "search", "--onlyvisible", "--name", title_pattern], capture_output=True,
                          text=True, timeout=30).stdout.split()


def launcher_pids(port_root, exe="ZarvelBrimletLauncher.exe"):
    """The Unix processes of the launchers running from this port folder
    (Wine names a Windows program's process by its path), not the exit-code
    runner that started one."""
    out = subprocess.run(["pgrep", "-f", os.path.basename(port_root)], capture_output=True, text=True,
                         timeout=30).stdout.split()
    pids = []
    for pid in out:
        try:
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                command = f.read()
        except OSError:
            continue  # ended meanwhile
        if exe.encode() in command and b"exit_code_runner" not in command:
            pids.append(pid)
    return pids


def windows_of(pids, title_pattern):
    """The visible windows of these processes (Wine sets _NET_WM_PID) whose
    title matches. Window ids are no identity: a new launcher's window often
    gets the id the last one's had."""
    found = []
    for pid in pids:
        for window in subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", pid], capture_output=True,
                                     text=True, timeout=30).stdout.split():
            name = subprocess.run(["xdotool", "getwindowname", window], capture_output=True, text=True,
                                  timeout=30).stdout.strip()
            if re.search(title_pattern, name):
                found.append(window)
    return found


def window_shown(title_pattern):
    """Whether a visible window's title matches the pattern (xdotool's)."""
    return bool(visible_windows(title_pattern))


class VisibleLauncher:
    """The launcher in a real window on the X display (not an automation run),
    driven with xdotool. Coordinates are in the window's client area."""

    def __init__(self, port, env=None, timeout=60, title="^Zarvel Brimlet$"):
        self.timeout = timeout
        self.port = port
        self.process = LauncherProcess(port, env)
        self.window = self.find_window(title, timeout)
        # The keyboard focus, as a window manager would give a new window:
        # Xvfb has none, and Wine 10 then leaves the window inactive.
        subprocess.run(["xdotool", "windowfocus", self.window], stderr=subprocess.DEVNULL, timeout=30)
        # The pointer on the banner, where it hovers nothing: wherever the
        # last test left it, it could sit on a button and change its fill.
        subprocess.run(["xdotool", "mousemove", "--window", self.window, "700", "100"], stderr=subprocess.DEVNULL,
                       timeout=30)
        time.sleep(0.3)

    def find_window(self, name, timeout=30):
        deadline = time.time() + timeout
        while time.time() < deadline:
            # This launcher's own windows, found by its process: a window of that
            # title from before (a launcher of the test before, still closing)
            # is never taken for this one's.
            found = windows_of(launcher_pids(self.port.root), name)
            if found:
                self.wait_until_drawn(found[0], deadline)
                return found[0]
            if not self.process.running():
                raise AssertionError("the launcher ended before its window showed")
            time.sleep(0.2)
        self.kill()
        raise LauncherTimeout("no window named %s within %s s" % (name, timeout))

    @staticmethod
    def wait_until_drawn(window, deadline):
        """Until the window shows more than one colour: a frame was presented
        (a new window is one flat colour until then)."""
        picture = tempfile.mktemp(suffix=".png")
        try:
            while time.time() < deadline:
                if subprocess.run(["import", "-window", window, picture], stderr=subprocess.DEVNULL,
                                  timeout=30).returncode == 0:
                    colours = subprocess.run(["identify", "-format", "%k", picture], capture_output=True,
                                             text=True, timeout=30).stdout.strip()
                    if colours.isdigit() and int(colours) > 1:
                        return
                time.sleep(0.2)
            raise AssertionError("the window %s showed no drawn frame in time" % window)
        finally:
            if os.path.exists(picture):
                os.remove(picture)

    def click(self, x, y):
        subprocess.run(["xdotool", "mousemove", "--window", self.window, str(x), str(y)], check=True)
        time.sleep(0.2)
        subprocess.run(["xdotool", "click", "1"], check=True)
        time.sleep(0.3)
        # Away from the button, so its colour is not the hover colour.
        subprocess.run(["xdotool", "mousemove", "--window", self.window, "600", "700"],
                       stderr=subprocess.DEVNULL)  # the window may be gone (Quit)
        time.sleep(0.3)

    def resize_client(self, width, height, timeout=30):
        """The window sized so that its client area is width x height (the
        frame's size differs between Wines: measured by a first sizing), then
        until a picture of that size comes."""
        tool = os.path.join(BUILD_WIN, "tools", "window_tool.exe")

        def size(w, h):
            subprocess.run(["wine", tool, "size", "Zarvel Brimlet", str(w), str(h)], check=True, capture_output=True)
            state = subprocess.run(["wine", tool, "state", "Zarvel Brimlet"], check=True, capture_output=True,
                                   text=True).stdout.split()
            return int(state[1]), int(state[2])

        inside = size(width, height)
        size(width + width - inside[0], height + height - inside[1])
        picture = tempfile.mktemp(suffix=".png")
        try:
            deadline = time.time() + timeout
            while picture_size(self.shot(picture)) != (width, height):
                if time.time() > deadline:
                    raise AssertionError("the window did not take the size %d x %d" % (width, height))
                time.sleep(0.2)
        finally:
            if os.path.exists(picture):
                os.remove(picture)

    def key(self, *keys):
        """Real key events to the focused window (the last click gave it the focus)."""
        subprocess.run(["xdotool", "key"] + list(keys), check=True, stderr=subprocess.DEVNULL)
        time.sleep(0.5)

    def choose_disc(self, select_disc, path, timeout=60):
        """A click on "Select disc..." at `select_disc`, the path typed into the
        file dialog, Return; until the dialog is gone."""
        self.choose_in_dialog(select_disc, DISC_DIALOG_TITLE, path, timeout)

    def choose_in_dialog(self, button, title, path, timeout=60):
        """A click on the button at `button` that opens a system file or folder
        dialog titled `title` (its start), the path typed into its name box,
        Return; until the dialog is gone."""
        self.click(*button)
        self.find_window(title)
        # The file name box has the focus when the dialog opens. On a loaded
        # machine typed keys can go missing: the box's text is read back
        # before Return, and typed again until it is the path.
        for attempt in range(4):
            if attempt:
                subprocess.run(["xdotool", "key", "End", "shift+Home", "BackSpace"], check=True,
                               stderr=subprocess.DEVNULL)
            self.type_to_focus(path)
            typed = dialog_edit_texts(title)
            if path in typed:
                break
        else:
            raise AssertionError("the file dialog's name box never held the typed path (last: %r)" % typed)
        subprocess.run(["xdotool", "key", "Return"], check=True, stderr=subprocess.DEVNULL)
        deadline = time.time() + timeout
        next_return = time.time() + 10
        while window_shown(title):
            if time.time() > deadline:
                raise AssertionError("the file dialog was still open after %s s" % timeout)
            # A Return lost on a loaded machine (seen once under Wine 8 with the
            # compiler busy on every core): pressed again while the dialog is
            # still there with the path in its box.
            if time.time() > next_return and path in dialog_edit_texts(title):
                subprocess.run(["xdotool", "key", "Return"], check=True, stderr=subprocess.DEVNULL)
                next_return = time.time() + 10
            time.sleep(0.3)

    @staticmethod
    def type_to_focus(text, *keys):
        """Real key events to the focused window (a dialog ignores synthetic
        ones sent with --window)."""
        subprocess.run(["xdotool", "type", "--delay", "30", text], check=True, stderr=subprocess.DEVNULL)
        time.sleep(0.3)
        if keys:
            subprocess.run(["xdotool", "key"] + list(keys), check=True, stderr=subprocess.DEVNULL)

    def shot(self, path):
        # ImageMagick retries without end on a window that is gone (the launcher ended).
        subprocess.run(["import", "-window", self.window, path], check=True, timeout=30)
        return path

    def wait_for_box(self, colour, region, timeout=60, rightmost=False):
        """Waits until a box of `colour` shows in region; returns its centre."""
        deadline = time.time() + timeout
        picture = tempfile.mktemp(suffix=".png")
        while time.time() < deadline:
            self.shot(picture)
            box = find_colour_box(picture, colour, region, rightmost=rightmost)
            os.remove(picture)
            if box:
                return ((box[0] + box[2]) // 2, (box[1] + box[3]) // 2)
            time.sleep(0.5)
        raise AssertionError("no %s box in %s within %s s" % (colour, region, timeout))

    def wait_for_pixel(self, x, y, colour, timeout=60, tolerance=12):
        """Waits until the client pixel has the colour (r, g, b)."""
        deadline = time.time() + timeout
        picture = tempfile.mktemp(suffix=".png")
        while time.time() < deadline:
            self.shot(picture)
            actual = pixel(picture, x, y)
            if all(abs(a - c) <= tolerance for a, c in zip(actual, colour)):
                os.remove(picture)
                return
            time.sleep(0.5)
        raise AssertionError("pixel %d,%d never became %s (last %s)" % (x, y, colour, actual))

    def wait_exit(self):
        return self.process.wait(self.timeout)

    def kill(self):
        self.process.kill()
