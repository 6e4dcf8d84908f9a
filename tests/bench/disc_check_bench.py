"""The disc check under Wine, each figure next to a baseline of the same run:
- a whole 1,459,978,240-byte image, held in the page cache, checked against
  a list naming its size (read and hashed as a chosen image is), against
  `openssl sha1` of the same file (target: at most 1.25) and against SHA-1
  fed 8 MiB blocks of it (python's hashlib; target: at most 1.1), and the
  same two with the image read from the disk;
- the SHA-1 block functions the exe could use, on one buffer in memory;
- the worst gap between two presented frames after the first ten, and the
  gaps' 99th percentile, in 3 s while the baserom\\ image is hashed, against
  the same start with the check's result kept (no hash), on all cores and
  pinned to two:
  target at most 1.5 each.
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
from window_bench import gap_table, start_figures  # noqa: E402

DISC_BENCH = os.path.join(BUILD_WIN, "tools", "disc_check_bench.exe")
RUNS = 3
GAP_RUNS = 9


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


def out_of_page_cache(path):
    """The file's pages dropped from the system's cache: the next read comes from the disk."""
    fd = os.open(path, os.O_RDONLY)
    try:
        os.fsync(fd)
        os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_DONTNEED)
    finally:
        os.close(fd)


def into_page_cache(path):
    with open(path, "rb") as f:
        while f.read(16 << 20):
            pass


def openssl_seconds(path):
    start = time.perf_counter()
    out = subprocess.run(["openssl", "sha1", "-r", path], capture_output=True, text=True, check=True).stdout
    return time.perf_counter() - start, out.split()[0]


def large_blocks_seconds(path):
    """SHA-1 of the file fed 8 MiB blocks, read and hashed in turn on one thread."""
    start = time.perf_counter()
    sha1 = hashlib.sha1()
    with open(path, "rb", buffering=0) as f:
        block = bytearray(8 << 20)
        view = memoryview(block)
        while True:
            got = f.readinto(block)
            if not got:
                break
            sha1.update(view[:got])
    return time.perf_counter() - start, sha1.hexdigest()


def launcher_check(path, port):
    out = subprocess.run(["wine", DISC_BENCH, windows_path(path), windows_path(port.root)], capture_output=True,
                         text=True, env=launcher_environment(), timeout=600)
    if out.returncode != 0:
        raise SystemExit("disc_check_bench failed (%d): %s" % (out.returncode, out.stderr[-300:]))
    lines = out.stdout.splitlines()
    quick = float(lines[0].split()[1])
    check = lines[1].split(" ", 3)
    rates = {line.split()[1]: float(line.split()[2]) for line in lines[2:] if line.startswith("rate ")}
    read_only = [float(line.split()[1]) for line in lines if line.startswith("read_only ")][0]
    return float(check[1]), check[2], check[3], rates, quick, read_only


def speed_tables(image, port, digest):
    openssl, blocks, ours, rates, quick, reads = [], [], [], {}, [], []
    for _ in range(RUNS):
        openssl.append(openssl_seconds(image)[0])
        seconds, sha1 = large_blocks_seconds(image)
        if sha1 != digest:
            raise SystemExit("hashlib disagrees with openssl: %s" % sha1)
        blocks.append(seconds)
        seconds, sha1, verdict, rates, look, read_only = launcher_check(image, port)
        reads.append(read_only)
        quick.append(look)
        if sha1 != digest or not verdict.startswith("A good dump"):
            raise SystemExit("the launcher's check disagrees with openssl: %s %s" % (sha1, verdict))
        ours.append(seconds)
    print("checking a whole %s-byte image in the page cache, median of %d runs each:" % (
        format(FULL_DISC_SIZE, ","), RUNS))
    print("  openssl sha1 (baseline)              %8.3f s" % statistics.median(openssl))
    print("  SHA-1 fed 8 MiB blocks (hashlib)     %8.3f s" % statistics.median(blocks))
    print("  launcher's check (read and hash)     %8.3f s" % statistics.median(ours))
    print("    of which reading at most           %8.3f s   (the same reads, nothing hashed)"
          % statistics.median(reads))
    print("  ratio to openssl sha1                %8.2f   (target: at most 1.25)"
          % (statistics.median(ours) / statistics.median(openssl)))
    print("  ratio to SHA-1 fed 8 MiB blocks      %8.2f   (target: at most 1.1)"
          % (statistics.median(ours) / statistics.median(blocks)))
    # The same from the disk: the reads no longer come for free, and the
    # check reads ahead on a thread of its own while it hashes.
    cold_blocks, cold_ours = [], []
    for _ in range(RUNS):
        out_of_page_cache(image)
        cold_blocks.append(large_blocks_seconds(image)[0])
        out_of_page_cache(image)
        cold_ours.append(launcher_check(image, port)[0])
    into_page_cache(image)
    print("the same image read from the disk (dropped from the cache before each run), median of %d runs each:"
          % RUNS)
    print("  SHA-1 fed 8 MiB blocks (hashlib)     %8.3f s" % statistics.median(cold_blocks))
    print("  launcher's check (reads ahead)       %8.3f s" % statistics.median(cold_ours))
    print("  ratio                                %8.2f   (target: at most 1.1)"
          % (statistics.median(cold_ours) / statistics.median(cold_blocks)))
    print("the look before any hash (container, boot header, file table), median of 21 in each run:")
    print("  %.2f ms (target: well under 100 ms; the container alone: under 10 ms)" % statistics.median(quick))
    print("SHA-1 block functions on 256 MB in memory, under Wine:")
    for name, rate in sorted(rates.items(), key=lambda item: -item[1]):
        print("  %-36s %8.0f MB/s" % (name, rate))



def main():
    """All the figures; `gaps` for the frame gaps only."""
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
        if sys.argv[1:] != ["gaps"]:
            speed_tables(image, port, digest)
        # The frame gap while the baserom\ image is hashed at start.
        port.write("saves/settings.ini", "update_check=0\n")
        os.makedirs(port.path("baserom"))
        os.link(image, port.path("baserom/game.iso"))
        listed = port.read("launcher/discs.txt")
        # The baseline is the same start with the check's result kept from
        # the run before (saves\disc_checks.txt): the same page and verdict,
        # nothing hashed. (Without a list the page differs, and on two cores
        # the software renderer's cost of the page is what a ratio shows.)
        port.write("launcher/discs.txt", listed)
        kept = None
        finished = []

        def run(which, pinned):
            checks = port.path("saves/disc_checks.txt")
            if os.path.exists(checks):
                os.remove(checks)
            if which == "off":
                port.write("saves/disc_checks.txt", kept)
            figures = start_figures([windows_path(port.exe)], {"ZB_BENCH_SECONDS": "3",
                                                               "ZB_BENCH_LEAVE_OUT": "controllers"}, True, pinned)
            if which == "on":
                # The hash starts after the tenth frame and takes about a
                # second: it runs through the measured frames, finished (and
                # kept) or cancelled at the exit.
                finished.append(os.path.exists(checks))
            return figures[2:4]
        while kept is None:
            run("on", False)
            if finished[-1]:
                kept = port.read("saves/disc_checks.txt")
            elif len(finished) > 3:
                raise SystemExit("the baserom\\ check never finished within 3 s")
        finished.clear()
        gap_table("The baserom\\ image hashed at start, 3 s", ("its check kept, nothing hashed",
                                                              "baserom\\ image hashed"), run, GAP_RUNS)
        print("  (the hash finished within the 3 s in %d of %d runs)" % (sum(finished), len(finished)))
    finally:
        port.remove()


if __name__ == "__main__":
    main()
