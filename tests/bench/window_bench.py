"""The launcher's window under Wine, each figure next to a baseline of the
same run:
- start to the first presented frame, against a bare Dear ImGui window, and
  what each part of the launcher adds to it (ZB_BENCH_LEAVE_OUT);
- peak working set on the Play page after a 2600-line setup log and with
  the finder open on 10,000 images, against the same bare window, and what
  each part adds to it;
- CPU time in 10 s minimised against the bare window minimised as long
  (which test-presents every 10 ms, as the library's example does);
- the launcher's rest: its own process's CPU over 20 s on the Play page with
  nothing happening, and with a build's log arriving at 100 lines a second,
  against the bare window drawing for the same 20 s (each process found by
  its process id in the session the benchmark started, never by a name);
- the worst gap between two presented frames after the first ten, and the
  gaps' 99th percentile, in 3 s with the controllers started (and a
  2000-line gamecontrollerdb.txt) against the same with them off, on all
  cores and pinned to two; and the same for the finder's cases in the real
  window, by a pad (finder_gaps: the search, Close, a choice, browsing).
Run by scripts/bench.sh (Wine, Xvfb and the Windows build ready)."""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
from harness import BUILD_WIN, Port, VisibleLauncher, launcher_environment, user_folder, windows_path  # noqa: E402

WINDOW_TOOL = os.path.join(BUILD_WIN, "tools", "window_tool.exe")
START_BENCH = os.path.join(BUILD_WIN, "tools", "start_bench.exe")
MINIMAL_WINDOW = os.path.join(BUILD_WIN, "tools", "minimal_window.exe")
SECONDS = 10
# Wine's own start (before main) moves by 30-150 ms from one start to the
# next, for both programs alike; the launcher's own share is about 20 ms: 21
# interleaved starts keep the median's noise below the 1.1 it is held to.
RUNS = 21
GAP_RUNS = 11
MEMORY_RUNS = 3
FINDER_SECONDS = 20


# Two cores, as a small laptop or a busy machine gives: a worker that takes
# a core the frames need shows there.
PINNED = ["taskset", "-c", "0,1"]


def start_figures(command, env=None, with_gap=False, pinned=False):
    """(milliseconds to the first frame, peak working set) of one start, and
    the worst gap between frames after the first ten and the gaps' 99th
    percentile when asked (ZB_BENCH_SECONDS)."""
    report = tempfile.mktemp(suffix=".report")
    out = subprocess.run((PINNED if pinned else []) + ["wine", START_BENCH, windows_path(report)] + command,
                         capture_output=True, text=True, env=launcher_environment(env), timeout=300)
    if out.returncode != 0:
        raise SystemExit("start_bench failed (%d): %s" % (out.returncode, out.stderr[-300:]))
    if os.path.exists(report):
        os.remove(report)
    fields = out.stdout.split()
    if with_gap:
        return float(fields[0]), int(fields[1]), float(fields[2]), float(fields[3])
    return float(fields[0]), int(fields[1])


def median_of(runs, index):
    return statistics.median(run[index] for run in runs)


def noise_of(values):
    """How far apart two medians of such runs fall by chance alone: the
    standard error of a median (1.25 standard deviations over the square
    root of the runs), for a difference of two of them."""
    if len(values) < 2:
        return 0.0
    return 1.2533 * statistics.stdev(values) / len(values) ** 0.5 * 2 ** 0.5


def below_noise(added, noise, unit, scale):
    if abs(added) >= noise:
        return ""
    return "   (below the run's noise of +-%.2f %s)" % (noise * scale, unit)


def part_rows(with_all, without, index, unit, scale, what, runs_with_all):
    """One row a part: what leaving it out takes away from the run with
    everything, marked when it is below the run's noise (of the runs with
    everything)."""
    noise = noise_of([run[index] for run in runs_with_all])
    for part, runs in without.items():
        added = with_all - median_of(runs, index)
        print("    %-36s %+9.1f %s%s" % (what[part], added * scale, unit, below_noise(added, noise, unit, scale)))


LEFT_OUT = {"banner": "of which the banner", "cjk_font": "of which the CJK fallback font",
            "controllers": "of which the controllers (SDL)"}


def with_mods(port, count):
    """`count` mods in the port's mods\\, each a folder with its mod.ini, all listed in mods.ini."""
    names = ["Mod %04d" % i for i in range(count)]
    for name in names:
        port.write("mods/%s/mod.ini" % name, "name=A mod with a title of some length, %s\n" % name)
    port.write("mods/mods.ini", "".join(("# " if i % 3 == 0 else "") + name + "\n" for i, name in enumerate(names)))


def first_frame_table(port, modded_port):
    """Starts that end at the first frame: the bare window and the launcher,
    the launcher with 1,000 mods, then the launcher without each part in
    turn, interleaved so that a change of the machine's load falls on all of
    them alike."""
    bare, launcher, modded = [], [], []
    without = {part: [] for part in LEFT_OUT}
    for _ in range(RUNS):
        bare.append(start_figures([windows_path(MINIMAL_WINDOW)]))
        launcher.append(start_figures([windows_path(port.exe)]))
        modded.append(start_figures([windows_path(modded_port.exe)]))
        for part in LEFT_OUT:
            without[part].append(start_figures([windows_path(port.exe)], {"ZB_BENCH_LEAVE_OUT": part}))
    bare_ms, launcher_ms = median_of(bare, 0), median_of(launcher, 0)
    bare_peak, launcher_peak = median_of(bare, 1), median_of(launcher, 1)
    print("start to the first presented frame, median of %d starts each:" % RUNS)
    print("  bare Dear ImGui window (baseline)    %9.0f ms" % bare_ms)
    print("  launcher, with its banner            %9.0f ms" % launcher_ms)
    part_rows(launcher_ms, without, 0, "ms", 1, LEFT_OUT, launcher)
    print("  ratio                                %9.2f   (target: at most 1.05)" % (launcher_ms / bare_ms))
    print("  (each start: bare %s; launcher %s)" % (" ".join("%.0f" % r[0] for r in bare),
                                                    " ".join("%.0f" % r[0] for r in launcher)))
    print("  launcher with 1,000 mods             %9.0f ms   ratio to none %.2f   (target: at most 1.05)"
          % (median_of(modded, 0), median_of(modded, 0) / launcher_ms))
    print("peak working set at the first frame, same starts:")
    print("  bare Dear ImGui window (baseline)    %9.1f MB" % (bare_peak / 1e6))
    print("  launcher                             %9.1f MB   ratio %.2f" % (launcher_peak / 1e6,
                                                                          launcher_peak / bare_peak))
    part_rows(launcher_peak, without, 1, "MB", 1e-6, LEFT_OUT, launcher)
    return bare_peak


def memory_table(port, bare_peak, bare_drawing, title, env, extra_parts, parts=tuple(LEFT_OUT)):
    """Peak working set of a longer run (median of MEMORY_RUNS runs), and what
    each part adds to it (one run without it each)."""
    def peak(extra, runs):
        return [start_figures([windows_path(port.exe)], dict(env, **extra)) for _ in range(runs)]
    runs_with_all = peak({}, MEMORY_RUNS)
    with_all = median_of(runs_with_all, 1)
    without = {part: peak({"ZB_BENCH_LEAVE_OUT": part}, 1) for part in parts}
    labels = dict(LEFT_OUT)
    for part, (label, change) in extra_parts.items():
        without[part] = peak(change, 1)
        labels[part] = label
    print("peak working set, %s (median of %d runs; each part: one run without it):" % (title, MEMORY_RUNS))
    print("  launcher                             %9.1f MB" % (with_all / 1e6))
    part_rows(with_all, without, 1, "MB", 1e-6, labels, runs_with_all)
    print("  ratio to the bare window drawing     %9.2f   (target: at most 1.2)" % (with_all / bare_drawing))
    print("  ratio to the bare window's 1st frame %9.2f" % (with_all / bare_peak))


def progress_table(port):
    """Peak working set of an install run whose setup writes 256 MB of
    progress with carriage returns only, against the same run without it
    (median of MEMORY_RUNS each, interleaved)."""
    install = {"ZB_LAUNCHER_INSTALL": windows_path(port.path("disc.iso")), "ZB_STANDIN_EXTRA_LINES": "100"}
    runs = {"without": [], "with": []}
    for _ in range(MEMORY_RUNS):
        runs["without"].append(start_figures([windows_path(port.exe)], install))
        runs["with"].append(start_figures([windows_path(port.exe)], dict(install, ZB_STANDIN_CR_PROGRESS_MB="256")))
    without, with_progress = median_of(runs["without"], 1), median_of(runs["with"], 1)
    print("peak working set of an install run, median of %d runs each:" % MEMORY_RUNS)
    print("  without progress lines (baseline)    %9.1f MB" % (without / 1e6))
    print("  with 256 MB of \\r progress          %9.1f MB   ratio %.2f   (target: at most 1.1)"
          % (with_progress / 1e6, with_progress / without))


def image_folder_for_finder(count):
    """`count` small disc images in a new folder of their own (the finder is
    told to search it alone: ZB_BENCH_SEARCH_ONLY). Returns the folder
    (removed by the caller)."""
    from disc_image import gamecube_image  # noqa: E402
    folder = tempfile.mkdtemp(prefix="zb bench images [%d] \u00e4 " % count)
    header = gamecube_image()[0][:0x440]  # the boot header: enough for the finder's marks
    for i in range(count):
        with open(os.path.join(folder, "Zarvel Brimlet %05d.iso" % i), "wb") as f:
            f.write(header)
    return folder


def finder_memory_per_image(port, pad, folders):
    """Peak working set with the finder open on 10,000 images against 1,000
    (median of MEMORY_RUNS each, interleaved): what one more listed image keeps."""
    peaks = {count: [] for count in folders}
    for _ in range(MEMORY_RUNS):
        for count, folder in folders.items():
            peaks[count].append(start_figures([windows_path(port.exe)], {
                "ZB_TEST_PAD_SCRIPT": pad, "ZB_BENCH_SECONDS": str(FINDER_SECONDS),
                "ZB_BENCH_SEARCH_ONLY": windows_path(folder)})[1])
    many, few = max(folders), min(folders)
    per_image = (statistics.median(peaks[many]) - statistics.median(peaks[few])) / (many - few)
    print("peak working set, the finder open for %d s, median of %d runs each:" % (FINDER_SECONDS, MEMORY_RUNS))
    for count in sorted(folders):
        print("  on %6s images                     %9.1f MB" % (format(count, ","), statistics.median(peaks[count]) / 1e6))
    print("  each image more                      %9.2f KB   (target: at most 0.5)" % (per_image / 1e3))


def start_and_memory(first_frame_only=False):
    port = Port(banner=True)
    port.write("saves/settings.ini", "update_check=0\n")  # no network in a measured start
    port.write_disc("disc.iso")  # an image the disc check lets the install run build from
    modded_port = Port(banner=True)
    modded_port.write("saves/settings.ini", "update_check=0\n")
    modded_port.write_disc("disc.iso")
    with_mods(modded_port, 1000)
    images = None
    try:
        bare_peak = first_frame_table(port, modded_port)
        if first_frame_only:
            return
        # The bare window's memory grows too as it keeps drawing (the driver's
        # buffers, DXVK's threads): the longer runs below are set against
        # the bare window after as many seconds of frames.
        bare_drawing = median_of([start_figures([windows_path(MINIMAL_WINDOW)], {"ZB_BENCH_SECONDS": str(
            FINDER_SECONDS)}) for _ in range(MEMORY_RUNS)], 1)
        print("peak working set of the bare window drawing for %d s (baseline of the runs below): %.1f MB"
              % (FINDER_SECONDS, bare_drawing / 1e6))
        memory_table(port, bare_peak, bare_drawing, "Play page after an install run with a 2,600-line log", {
            "ZB_LAUNCHER_INSTALL": windows_path(port.path("disc.iso")), "ZB_STANDIN_EXTRA_LINES": "2600"},
            {"log": ("of which the 2,600 lines", {"ZB_STANDIN_EXTRA_LINES": "0"})})
        progress_table(port)
        # A port folder with no disc image: A at its start opens the finder.
        finder_port = Port(banner=True)
        finder_port.write("saves/settings.ini", "update_check=0\n")
        finder_port.write("finder.pad", "150 a\n154\n")  # A on "Select disc...": the finder opens
        finder_port.write("none.pad", "150\n")  # the same pad, nothing pressed
        try:
            images = {count: image_folder_for_finder(count) for count in (1000, 10000)}
            finder_run = {"ZB_TEST_PAD_SCRIPT": windows_path(finder_port.path("finder.pad")),
                          "ZB_BENCH_SECONDS": str(FINDER_SECONDS),
                          "ZB_BENCH_SEARCH_ONLY": windows_path(images[10000])}
            title = "the finder open on 10,000 images for %d s" % FINDER_SECONDS
            # (Without the controllers no pad opens the finder: no row for them here.)
            memory_table(finder_port, bare_peak, bare_drawing, title, finder_run, {"finder": ("of which the finder", {
                "ZB_TEST_PAD_SCRIPT": windows_path(finder_port.path("none.pad"))})}, parts=("banner", "cjk_font"))
            finder_memory_per_image(finder_port, windows_path(finder_port.path("finder.pad")), images)
        finally:
            finder_port.remove()
    finally:
        for folder in (images or {}).values():
            shutil.rmtree(folder, ignore_errors=True)
        port.remove()
        modded_port.remove()


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def cpu_over(pid, seconds):
    start = cpu_seconds(pid)
    time.sleep(seconds)
    return cpu_seconds(pid) - start


def minimise(title):
    deadline = time.time() + 60
    while subprocess.run(["wine", WINDOW_TOOL, "minimize", title]).returncode != 0:
        if time.time() > deadline:
            raise SystemExit("could not minimise the window %r" % title)
        time.sleep(0.5)


def idle_cpu():
    """Each process found by its id in its own session: the bare window
    minimised, then the launcher minimised, the same seconds each."""
    bare = bare_window_cpu(SECONDS, minimised=True)
    port = Port()
    launcher = VisibleLauncher(port)
    try:
        pid = session_process(launcher.process.process.pid, os.path.basename(port.root).encode())
        time.sleep(2)
        minimise("Zarvel Brimlet")
        time.sleep(1)
        minimised = cpu_over(pid, SECONDS)
    finally:
        launcher.kill()
        port.remove()
    print("CPU time over %d s minimised, each program's own process:" % SECONDS)
    print("  bare Dear ImGui window (baseline)    %8.2f s" % bare)
    print("  launcher                             %8.2f s   ratio %.2f   (target: at most 1)" % (minimised,
                                                                                            minimised / bare))


REST_SECONDS = 20


def session_process(session, needle, avoid=b"exit_code_runner"):
    """The pid of the process in the session `session` (the Popen's, with
    start_new_session) whose command line holds `needle`."""
    deadline = time.time() + 60
    while time.time() < deadline:
        for name in os.listdir("/proc"):
            if not name.isdigit():
                continue
            try:
                with open("/proc/%s/stat" % name) as f:
                    fields = f.read().rsplit(")", 1)[1].split()
                with open("/proc/%s/cmdline" % name, "rb") as f:
                    command = f.read()
            except OSError:
                continue
            if int(fields[3]) == session and needle in command and avoid not in command:
                return int(name)
        time.sleep(0.2)
    raise SystemExit("no process with %r in session %d" % (needle, session))


def bare_window_cpu(seconds, minimised=False):
    """CPU seconds of the bare Dear ImGui window over `seconds`, drawing or
    minimised."""
    report = tempfile.mktemp(suffix=".report")
    env = launcher_environment({"ZB_BENCH_REPORT": windows_path(report), "ZB_BENCH_SECONDS": str(seconds + 8)})
    process = subprocess.Popen(["wine", MINIMAL_WINDOW], env=env, start_new_session=True,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        pid = session_process(process.pid, b"minimal_window")
        time.sleep(2)
        if minimised:
            minimise("Minimal")
            time.sleep(1)
        return cpu_over(pid, seconds)
    finally:
        process.wait(timeout=120)
        if os.path.exists(report):
            os.remove(report)


def resting_cpu():
    from test_running_children import BUTTON, PLAY_LEFT_COLUMN  # noqa: E402
    from test_controllers import FOOTER, MAIN_BUTTON_ENABLED  # noqa: E402
    bare = bare_window_cpu(REST_SECONDS)
    port = Port()
    try:
        port.write("saves/settings.ini", "update_check=0\n")
        # 100 lines a second for longer than the measure.
        launcher = VisibleLauncher(port, {"ZB_STANDIN_EXTRA_LINES": str(100 * (REST_SECONDS + 30)),
                                          "ZB_STANDIN_LINE_MS": "10"})
        try:
            pid = session_process(launcher.process.process.pid, os.path.basename(port.root).encode())
            time.sleep(3)
            idle = cpu_over(pid, REST_SECONDS)
            port.write_disc("discs/disc.iso")
            launcher.choose_disc(launcher.wait_for_box(BUTTON, PLAY_LEFT_COLUMN, timeout=30),
                                 windows_path(port.path("discs/disc.iso")))
            launcher.click(*launcher.wait_for_box(MAIN_BUTTON_ENABLED, FOOTER, timeout=30))
            deadline = time.time() + 60
            while not port.exists("standin_powershell.txt") and time.time() < deadline:
                time.sleep(0.2)
            time.sleep(2)  # past the seven steps, into the lines
            if port.exists("setup.log"):
                raise SystemExit("the build ended before its log was measured")
            logging = cpu_over(pid, REST_SECONDS)
            if port.exists("setup.log"):
                raise SystemExit("the build ended while its log was measured")
        finally:
            launcher.kill()
        print("CPU over %d s, the launcher's own process against the bare window drawing:" % REST_SECONDS)
        print("  bare window drawing (baseline)       %8.2f s" % bare)
        print("  launcher, Play page, nothing changes %8.2f s   ratio %6.3f   (target: at most 0.05)"
              % (idle, idle / bare))
        print("  launcher, a log of 100 lines a second %7.2f s   ratio %6.3f   (target: at most 0.5)"
              % (logging, logging / bare))
    finally:
        port.remove()


def mappings_text(lines):
    """A gamecontrollerdb.txt of made-up pads, each line for Windows."""
    return "".join("030000%08x0000%08x000000000000,Made-up Pad %d,a:b0,b:b1,x:b2,y:b3,back:b6,start:b7,"
                   "leftshoulder:b4,rightshoulder:b5,leftx:a0,lefty:a1,platform:Windows,\n" % (i, i, i)
                   for i in range(lines))


def gap_table(title, labels, run, runs):
    """The worst frame gap and the 99th percentile with the work (labels[1])
    against the same start without it (labels[0]), interleaved, then the same
    pinned to two cores. `run(which, pinned)` is one start's (worst, p99)."""
    print("%s: the worst gap between two presented frames after the first ten, and the gaps' 99th percentile,"
          " median of %d runs each:" % (title, runs))
    for pinned in (False, True):
        figures = {"off": [], "on": []}
        for _ in range(runs):
            for which in ("off", "on"):
                figures[which].append(run(which, pinned))
        worst = {w: statistics.median(f[0] for f in figures[w]) for w in figures}
        p99 = {w: statistics.median(f[1] for f in figures[w]) for w in figures}
        print("  %s                                  worst      p99" % ("pinned to 2 cores" if pinned else "all cores        "))
        print("    %-36s %6.1f ms %6.1f ms" % (labels[0] + " (baseline)", worst["off"], p99["off"]))
        print("    %-36s %6.1f ms %6.1f ms" % (labels[1], worst["on"], p99["on"]))
        print("    ratio                                %6.2f    %6.2f      (target: at most 1.5 each)"
              % (worst["on"] / worst["off"], p99["on"] / p99["off"]))
        print("    (worst of each run: off %s; on %s)" % (" ".join("%.0f" % f[0] for f in figures["off"]),
                                                        " ".join("%.0f" % f[0] for f in figures["on"])))


def frame_gaps():
    port = Port()
    port.write("saves/settings.ini", "update_check=0\n")
    port.write("gamecontrollerdb.txt", mappings_text(2000))
    try:
        def run(which, pinned):
            env = {"ZB_BENCH_SECONDS": "3"}
            if which == "off":
                env["ZB_BENCH_LEAVE_OUT"] = "controllers"
            return start_figures([windows_path(port.exe)], env, True, pinned)[2:4]
        gap_table("The controllers' start, 3 s", ("controllers off", "controllers on, 2000 mappings"), run, GAP_RUNS)
    finally:
        port.remove()


def write_files(folder, names, data):
    os.makedirs(folder, exist_ok=True)
    for name in names:
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


def finder_gaps(only=None):
    """The finder's cases in the real window, by a pad, each against the same
    run without the case's work (the frames a player sees, where the native
    rows of finder_bench time the launcher's own code alone):
    - the search: 1,000 images among 99,000 other files in 1,000 folders,
      against the same 1,000 images alone;
    - Close over 1,001 images, and the first found image chosen by A,
      against the finder left open;
    - Browse folders into a folder of 10,000 images (A on "Browse folders",
      on Downloads, on that folder), against the same presses into a folder
      of 20 (the same rows in view).
    `only` (search, choose, close or browse) runs that case alone."""
    from disc_image import gamecube_image  # noqa: E402
    port = Port()
    port.write("saves/settings.ini", "update_check=0\n")
    folder = tempfile.mkdtemp(prefix="zb bench finder [gaps] \u00e4 ")
    # Browsed: a folder of 10,000 images, or for the baseline one of 20 (the
    # same rows in view, none of the work of the 9,980 others). The run's
    # folder carries the name that goes first in Downloads ("!" goes before
    # letters and digits); the other waits beside it under a later one.
    downloads = user_folder("Downloads")[0]
    first = os.path.join(downloads, "!zb bench browse [gaps] \u00e4 %d" % os.getpid())
    browsed = {count: os.path.join(downloads, "zb bench browse [%d] \u00e4 %d" % (count, os.getpid()))
               for count in (20, 10000)}
    try:
        import hashlib
        image = gamecube_image()[0]
        short = image[:0x20]  # too short for a disc: listed as not usable
        # To choose from: the image alone among files that are no images (found
        # at once); to close over: the same with 1,000 images cut short.
        for name in ("choose", "close"):
            write_files(os.path.join(folder, name), ["Zarvel Brimlet.iso"], image)
            write_files(os.path.join(folder, name), ["other %04d.%s" % (i, "txt" if name == "choose" else "iso")
                                                     for i in range(1000)], short)
        for i in range(1000):
            sub = "folder %d/sub %d" % (i // 100, i)
            write_files(os.path.join(folder, "images alone", sub), ["file %d.iso" % i], short)
            write_files(os.path.join(folder, "images among files", sub), ["file %d.iso" % i], short)
            write_files(os.path.join(folder, "images among files", sub), ["file %d.txt" % j for j in range(99)], b"x")
        os.makedirs(os.path.join(folder, "nothing"))
        for count, where in browsed.items():
            write_files(where, ["image %05d.iso" % i for i in range(count)], image)
        # Listed, so that a choice is hashed and kept: the sign it was made.
        port.write("launcher/discs.txt", "disc K4WM2T 0 %d %s Zarvel Brimlet (USA)\n"
                   % (len(image), hashlib.sha1(image).hexdigest()))
        # A on "Select disc..." at frame 60 opens the finder. Browsing: the
        # search finds nothing usable, so "Browse folders" has the focus; A on
        # it gives the places (Downloads first), A opens Downloads, A on its
        # first entry opens the browsed folder.
        opened = "60 a\n64\n"
        scripts = {"open": opened, "choose": opened + "250 a\n254\n", "close": opened + "250 b\n254\n",
                   "browse": opened + "150 a\n154\n200 a\n204\n250 a\n254\n"}
        for name, text in scripts.items():
            port.write("%s.pad" % name, text)

        chosen = []

        def runner(off, on, searched_off, searched_on, browsed_off=None, browsed_on=None):
            def run(which, pinned):
                count = browsed_off if which == "off" else browsed_on
                if count:
                    os.rename(browsed[count], first)
                kept = port.path("saves/disc_checks.txt")
                if os.path.exists(kept):
                    os.remove(kept)
                pad = port.path("%s.pad" % (off if which == "off" else on))
                searched = os.path.join(folder, searched_off if which == "off" else searched_on)
                figures = start_figures([windows_path(port.exe)], {
                    "ZB_TEST_PAD_SCRIPT": windows_path(pad), "ZB_BENCH_SECONDS": "8",
                    "ZB_BENCH_SEARCH_ONLY": windows_path(searched), "ZB_BENCH_LEAVE_OUT": ""},
                    True, pinned)[2:4]
                if count:
                    os.rename(first, browsed[count])
                if on == "choose" and which == "on":
                    chosen.append((pinned, os.path.exists(kept)))
                return figures
            return run
        if only in (None, "search"):
            gap_table("The finder's search, 8 s: 1,000 images among 99,000 other files",
                      ("the 1,000 images alone", "among the other files"),
                      runner("open", "open", "images alone", "images among files"), 5)
        if only in (None, "choose"):
            gap_table("The finder by a pad, 8 s: the first found image chosen at frame 250",
                      ("the finder left open", "the image chosen"), runner("open", "choose", "choose", "choose"), 5)
            print("  (the image was chosen and checked in %d of %d runs on all cores, %d of %d pinned)" % (
                sum(c for p, c in chosen if not p), sum(1 for p, c in chosen if not p),
                sum(c for p, c in chosen if p), sum(1 for p, c in chosen if p)))
        if only in (None, "close"):
            gap_table("The finder by a pad, 8 s: closed over 1,001 images at frame 250",
                      ("the finder left open", "the finder closed"), runner("open", "close", "close", "close"), 5)
        if only in (None, "browse"):
            gap_table("The finder by a pad, 8 s: Browse folders into 10,000 images at frame 250",
                      ("into 20 images", "into 10,000 images"),
                      runner("browse", "browse", "nothing", "nothing", 20, 10000), 5)
    finally:
        shutil.rmtree(folder, ignore_errors=True)
        for where in list(browsed.values()) + [first]:
            shutil.rmtree(where, ignore_errors=True)
        port.remove()


def main():
    """All the figures; `first_frame`, `windows` (start-up and memory), `gaps`, `rest`, `minimised` or
    `finder_gaps [search|choose|close|browse]` for a part."""
    part = sys.argv[1] if len(sys.argv) > 1 else "all"
    if part == "finder_gaps":
        finder_gaps(sys.argv[2] if len(sys.argv) > 2 else None)
        return
    if part in ("gaps", "rest", "minimised"):
        {"gaps": frame_gaps, "rest": resting_cpu, "minimised": idle_cpu}[part]()
        return
    start_and_memory(part == "first_frame")
    if part == "all":
        idle_cpu()
        resting_cpu()
        frame_gaps()
        finder_gaps()


if __name__ == "__main__":
    main()
