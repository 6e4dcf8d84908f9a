"""CPU time the launcher uses in 10 s minimised against the same 10 s
visible, in one run (the frame loop sleeps 50 ms per turn while minimised
and draws nothing). Run by scripts/bench.sh under Wine."""
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
from harness import BUILD_WIN, Port, VisibleLauncher  # noqa: E402

WINDOW_TOOL = os.path.join(BUILD_WIN, "tools", "window_tool.exe")
SECONDS = 10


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


def main():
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


if __name__ == "__main__":
    main()
