"""The launcher's window under Wine, each figure next to a baseline of the
same run:
- start to the first presented frame, against a bare Dear ImGui window;
- peak working set on the Play page after a 2600-line setup log, against
  the same bare window;
- CPU time in 10 s minimised against the same 10 s visible;
- the longest gap between two presented frames in the first 3 s, with the
  controllers started (and a 2000-line gamecontrollerdb.txt) against the
  same with them off.
Run by scripts/bench.sh (Wine, Xvfb and the Windows build ready)."""
import os
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
from harness import BUILD_WIN, Port, VisibleLauncher, launcher_environment, windows_path  # noqa: E402

WINDOW_TOOL = os.path.join(BUILD_WIN, "tools", "window_tool.exe")
START_BENCH = os.path.join(BUILD_WIN, "tools", "start_bench.exe")
MINIMAL_WINDOW = os.path.join(BUILD_WIN, "tools", "minimal_window.exe")
SECONDS = 10
RUNS = 5


def start_figures(command, env=None, with_gap=False):
    """(milliseconds to the first frame, peak working set) of one start, and
    the longest gap between frames when asked (ZB_BENCH_SECONDS)."""
    report = tempfile.mktemp(suffix=".report")
    out = subprocess.run(["wine", START_BENCH, windows_path(report)] + command, capture_output=True, text=True,
                         env=launcher_environment(env), timeout=300)
    if out.returncode != 0:
        raise SystemExit("start_bench failed (%d): %s" % (out.returncode, out.stderr[-300:]))
    if os.path.exists(report):
        os.remove(report)
    fields = out.stdout.split()
    if with_gap:
        return float(fields[0]), int(fields[1]), float(fields[2])
    return float(fields[0]), int(fields[1])


def start_and_memory():
    port = Port()
    port.write("saves/settings.ini", "update_check=0\n")  # no network in a measured start
    port.write_disc("disc.iso")  # an image the disc check lets the install run build from
    try:
        bare = [start_figures([windows_path(MINIMAL_WINDOW)]) for _ in range(RUNS)]
        launcher = [start_figures([windows_path(port.exe)]) for _ in range(RUNS)]
        print("start to the first presented frame, median of %d starts each:" % RUNS)
        bare_ms = statistics.median(ms for ms, _ in bare)
        launcher_ms = statistics.median(ms for ms, _ in launcher)
        print("  bare Dear ImGui window (baseline)    %8.0f ms" % bare_ms)
        print("  launcher                             %8.0f ms" % launcher_ms)
        print("  ratio                                %8.2f   (target: at most 1.5)" % (launcher_ms / bare_ms))
        _, full_log_peak = start_figures([windows_path(port.exe)], {
            "ZB_LAUNCHER_INSTALL": windows_path(port.path("disc.iso")), "ZB_STANDIN_EXTRA_LINES": "2600"})
        bare_peak = statistics.median(peak for _, peak in bare)
        print("peak working set:")
        print("  bare Dear ImGui window (baseline)    %8.1f MB" % (bare_peak / 1e6))
        print("  launcher, Play page, 2600-line log   %8.1f MB" % (full_log_peak / 1e6))
        print("  ratio                                %8.2f   (target: at most 1.5)" % (full_log_peak / bare_peak))
        # What the CJK fallback font costs: the same starts without it.
        no_cjk = {"ZB_BENCH_NO_CJK_FONT": "1"}
        without = [start_figures([windows_path(port.exe)], no_cjk) for _ in range(RUNS)]
        _, without_peak = start_figures([windows_path(port.exe)], dict(no_cjk, **{
            "ZB_LAUNCHER_INSTALL": windows_path(port.path("disc.iso")), "ZB_STANDIN_EXTRA_LINES": "2600"}))
        without_ms = statistics.median(ms for ms, _ in without)
        print("the CJK fallback font (mapped, glyphs made as drawn):")
        print("  first frame without it (baseline)    %8.0f ms" % without_ms)
        print("  first frame with it                  %8.0f ms   ratio %.2f" % (launcher_ms, launcher_ms / without_ms))
        print("  peak working set without it          %8.1f MB" % (without_peak / 1e6))
        print("  peak working set with it             %8.1f MB   ratio %.2f" % (full_log_peak / 1e6,
                                                                                 full_log_peak / without_peak))
    finally:
        port.remove()


def launcher_pid(port):
    out = subprocess.run(["pgrep", "-f", "zb_port_.*ZarvelBrimletLauncher.exe"], capture_output=True, text=True)
    pids = [int(p) for p in out.stdout.split()]
    # The launcher, not the exit-code runner that started it (whose command line names it too).
    for pid in pids:
        with open("/proc/%d/cmdline" % pid, "rb") as f:
            if b"exit_code_runner" not in f.read():
                return pid
    raise SystemExit("no launcher process found")


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def cpu_over(pid, seconds):
    start = cpu_seconds(pid)
    time.sleep(seconds)
    return cpu_seconds(pid) - start


def idle_cpu():
    port = Port()
    launcher = VisibleLauncher(port)
    try:
        time.sleep(2)
        pid = launcher_pid(port)
        visible = cpu_over(pid, SECONDS)
        code = subprocess.run(["wine", WINDOW_TOOL, "minimize", "Zarvel Brimlet"]).returncode
        if code != 0:
            raise SystemExit("could not minimise the window (%d)" % code)
        time.sleep(1)
        minimised = cpu_over(pid, SECONDS)
        print("launcher CPU time over %d s:" % SECONDS)
        print("  visible (baseline)                   %8.2f s" % visible)
        print("  minimised                            %8.2f s" % minimised)
        print("  ratio                                %8.3f   (target: at most 0.1)" % (minimised / visible))
    finally:
        launcher.kill()
        port.remove()


def mappings_text(lines):
    """A gamecontrollerdb.txt of made-up pads, each line for Windows."""
    return "".join("030000%08x0000%08x000000000000,Made-up Pad %d,a:b0,b:b1,x:b2,y:b3,back:b6,start:b7,"
                   "leftshoulder:b4,rightshoulder:b5,leftx:a0,lefty:a1,platform:Windows,\n" % (i, i, i)
                   for i in range(lines))


def frame_gaps():
    port = Port()
    port.write("saves/settings.ini", "update_check=0\n")
    port.write("gamecontrollerdb.txt", mappings_text(2000))
    try:
        env = {"ZB_BENCH_SECONDS": "3"}
        off = [start_figures([windows_path(port.exe)], dict(env, ZB_TEST_NO_CONTROLLERS="1"), True)[2]
               for _ in range(RUNS)]
        on = [start_figures([windows_path(port.exe)], env, True)[2] for _ in range(RUNS)]
        print("longest gap between two presented frames in the first 3 s, median of %d runs each:" % RUNS)
        print("  controllers off (baseline)           %8.1f ms" % statistics.median(off))
        print("  controllers on, 2000 mappings        %8.1f ms" % statistics.median(on))
        print("  ratio                                %8.2f   (target: at most 1.5)"
              % (statistics.median(on) / statistics.median(off)))
        print("  (each run: off %s; on %s)" % (" ".join("%.0f" % g for g in off), " ".join("%.0f" % g for g in on)))
    finally:
        port.remove()


def main():
    start_and_memory()
    idle_cpu()
    frame_gaps()


if __name__ == "__main__":
    main()
