"""The disc check under Wine, each figure next to a baseline of the same run:
- a whole 1,459,978,240-byte image, held in the page cache, checked against
  a list naming its size (read and hashed as a chosen image is), against
  `openssl sha1` of the same file (target: at most 1.25);
- the SHA-1 block functions the exe could use, on one buffer in memory;
- the longest gap between two presented frames in the first 3 s while the
  baserom\\ image is hashed, against the same start without a list (no hash):
  target at most 1.5.
Run by scripts/bench.sh (Wine, Xvfb and the Windows build ready)."""
import hashlib
import os
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
from disc_image import FULL_DISC_SIZE, gamecube_image  # noqa: E402
from harness import BUILD_WIN, Port, launcher_environment, windows_path  # noqa: E402
from window_bench import start_figures  # noqa: E402

DISC_BENCH = os.path.join(BUILD_WIN, "tools", "disc_check_bench.exe")
RUNS = 3


def whole_image(path):
    """A sound image a whole disc long, its unused part filled with pseudo-random bytes (made once)."""
    if os.path.exists(path) and os.path.getsize(path) == FULL_DISC_SIZE:
        return
    head, _ = gamecube_image()
    block = hashlib.sha256(b"zb").digest() * (1 << 15)  # 1 MiB
    with open(path + ".part", "wb") as f:
        f.write(head)
        left = FULL_DISC_SIZE - len(head)
        while left > 0:
            f.write(block[:min(left, len(block))])
            left -= min(left, len(block))
    os.replace(path + ".part", path)


def into_page_cache(path):
    with open(path, "rb") as f:
        while f.read(16 << 20):
            pass


def openssl_seconds(path):
    start = time.perf_counter()
    out = subprocess.run(["openssl", "sha1", "-r", path], capture_output=True, text=True, check=True).stdout
    return time.perf_counter() - start, out.split()[0]


def launcher_check(path, port):
    out = subprocess.run(["wine", DISC_BENCH, windows_path(path), windows_path(port.root)], capture_output=True,
                         text=True, env=launcher_environment(), timeout=600)
    if out.returncode != 0:
        raise SystemExit("disc_check_bench failed (%d): %s" % (out.returncode, out.stderr[-300:]))
    lines = out.stdout.splitlines()
    quick = float(lines[0].split()[1])
    check = lines[1].split(" ", 3)
    rates = {line.split()[1]: float(line.split()[2]) for line in lines[2:] if line.startswith("rate ")}
    return float(check[1]), check[2], check[3], rates, quick


def main():
    folder = os.path.join(BUILD_WIN, "bench-disc")
    os.makedirs(folder, exist_ok=True)
    image = os.path.join(folder, "whole disc.iso")
    whole_image(image)
    into_page_cache(image)
    into_page_cache(image)
    port = Port()
    try:
        _, digest = openssl_seconds(image)
        port.write("launcher/discs.txt", "disc K4WM2T 0 %d %s Zarvel Brimlet (USA)\n" % (FULL_DISC_SIZE, digest))
        openssl, ours, rates, quick = [], [], {}, []
        for _ in range(RUNS):
            openssl.append(openssl_seconds(image)[0])
            seconds, sha1, verdict, rates, look = launcher_check(image, port)
            quick.append(look)
            if sha1 != digest or not verdict.startswith("A good dump"):
                raise SystemExit("the launcher's check disagrees with openssl: %s %s" % (sha1, verdict))
            ours.append(seconds)
        print("checking a whole %s-byte image in the page cache, median of %d runs each:" % (
            format(FULL_DISC_SIZE, ","), RUNS))
        print("  openssl sha1 (baseline)              %8.3f s" % statistics.median(openssl))
        print("  launcher's check (read and hash)     %8.3f s" % statistics.median(ours))
        print("  ratio                                %8.2f   (target: at most 1.25)"
              % (statistics.median(ours) / statistics.median(openssl)))
        print("the look before any hash (container, boot header, file table), median of 21 in each run:")
        print("  %.2f ms (target: well under 100 ms; the container alone: under 10 ms)" % statistics.median(quick))
        print("SHA-1 block functions on 256 MB in memory, under Wine:")
        for name, rate in sorted(rates.items(), key=lambda item: -item[1]):
            print("  %-36s %8.0f MB/s" % (name, rate))

        # The frame gap while the baserom\ image is hashed at start.
        port.write("saves/settings.ini", "update_check=0\n")
        os.makedirs(port.path("baserom"))
        os.link(image, port.path("baserom/game.iso"))
        listed = port.read("launcher/discs.txt")
        gaps = {"off": [], "on": []}
        finished = 0
        for _ in range(5):
            for which in ("off", "on"):
                if os.path.exists(port.path("saves/disc_checks.txt")):
                    os.remove(port.path("saves/disc_checks.txt"))
                if which == "on":
                    port.write("launcher/discs.txt", listed)
                elif os.path.exists(port.path("launcher/discs.txt")):
                    os.remove(port.path("launcher/discs.txt"))
                gaps[which].append(start_figures([windows_path(port.exe)], {"ZB_BENCH_SECONDS": "3",
                                                                             "ZB_BENCH_LEAVE_OUT": "controllers"}, True)[2])
            # The hash starts after the first frame and takes a second or more: it
            # runs through the measured 3 s, finished (and kept) or cancelled at the exit.
            finished += os.path.exists(port.path("saves/disc_checks.txt"))
        print("longest gap between two presented frames in the first 3 s, median of 5 runs each:")
        print("  no list, nothing hashed (baseline)   %8.1f ms" % statistics.median(gaps["off"]))
        print("  baserom\\ image hashed meanwhile      %8.1f ms" % statistics.median(gaps["on"]))
        print("  ratio                                %8.2f   (target: at most 1.5)"
              % (statistics.median(gaps["on"]) / statistics.median(gaps["off"])))
        print("  (each run: off %s; on %s; the hash finished within the 3 s in %d of 5)"
              % (" ".join("%.0f" % g for g in gaps["off"]), " ".join("%.0f" % g for g in gaps["on"]), finished))
    finally:
        port.remove()


if __name__ == "__main__":
    main()
