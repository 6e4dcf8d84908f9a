"""Download throughput of the launcher's download path (WinHTTP under Wine,
streamed to disk with SHA-256 and the package checks) against a bare
synchronous WinHTTP read loop, the launcher's own read function alone, and
curl, fetching the same package from the same local HTTPS server in the same
run, taking turns; and the download's peak working set for a 20 MB and a
200 MB package (it must stay flat: the package is streamed, never held).
Prints figures and ratios. Run by scripts/bench.sh, which sets up Wine and
the build."""
import io
import os
import statistics
import subprocess
import sys
import tempfile
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
from harness import BUILD_WIN, restart_wine, windows_path  # noqa: E402
from release_server import Route, TrustedServers, sha256_digest  # noqa: E402
from window_bench import noise_of  # noqa: E402

BENCH = os.path.join(BUILD_WIN, "tools", "download_bench.exe")
RUNS = 5


def package_of(megabytes):
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", zipfile.ZIP_STORED) as z:
        z.writestr("Port/setup/setup.ps1", "# setup\n")
        z.writestr("Port/payload.bin", os.urandom(1 << 20) * megabytes)
    return buffer.getvalue()


def windows_download(arguments):
    out = subprocess.run(["wine", BENCH] + arguments, capture_output=True, text=True, timeout=600)
    if out.returncode != 0:
        raise SystemExit("launcher download failed: " + out.stderr[-500:])
    size, seconds, peak, check = out.stdout.split()
    return int(size), float(seconds), int(peak), float(check)


def curl_download(url, ca_pem):
    out = subprocess.run(["curl", "-s", "-o", "/dev/null", "--cacert", ca_pem, "-w", "%{size_download} %{time_total}",
                          url], capture_output=True, text=True, timeout=600, check=True)
    size, seconds = out.stdout.split()
    return int(size), float(seconds)


def main():
    # A persistent server of its own: the window benchmark before this one may
    # have killed Wine's, and a wine started just as a server that was not
    # kept alive times out fails ("Connection reset by peer").
    restart_wine()
    servers = TrustedServers()
    folder = tempfile.mkdtemp(prefix="zb_bench_")
    try:
        peaks = {}
        for megabytes in (20, 200):
            package = package_of(megabytes)
            path = "/bench/%d.zip" % megabytes
            servers.https.routes[path] = Route(package)
            url = servers.https.url(path)
            digest = sha256_digest(package)
            launcher, plain, reads = [], [], []
            # For 200 MB the launcher and the baselines take turns, so that a
            # change of the machine's load falls on all alike.
            for _ in range(RUNS if megabytes == 200 else 1):
                launcher.append(windows_download(["launcher", url, windows_path(folder), digest.split(":")[1]]))
                if megabytes == 200:
                    plain.append(windows_download(["plain", url]))
                    reads.append(windows_download(["reads", url]))
            assert all(size == len(package) for size, _, _, _ in launcher)
            peaks[megabytes] = max(peak for _, _, peak, _ in launcher)
            if megabytes != 200:
                continue
            curl = [curl_download(url, os.path.join(servers.folder, "ca.pem")) for _ in range(RUNS)]
            assert all(size == len(package) for size, _ in curl)
            assert all(size == len(package) for size, _, _, _ in plain + reads)
            mb = len(package) / 1e6
            launcher_seconds = statistics.median(seconds for _, seconds, _, _ in launcher)
            check_seconds = statistics.median(check for _, _, _, check in launcher)
            launcher_rate = mb / launcher_seconds
            transfer_rate = mb / (launcher_seconds - check_seconds)
            curl_rate = mb / statistics.median(seconds for _, seconds in curl)
            plain_rate = mb / statistics.median(seconds for _, seconds, _, _ in plain)
            reads_rate = mb / statistics.median(seconds for _, seconds, _, _ in reads)
            print("download of %.0f MB over TLS on the loopback, median of %d runs each:" % (mb, RUNS))
            print("  curl, native                         %8.1f MB/s" % curl_rate)
            print("  bare WinHTTP read loop under Wine    %8.1f MB/s   (baseline: synchronous, as documented)"
                  % plain_rate)
            print("  the launcher's reads alone           %8.1f MB/s   (the request's own thread, through its ring)"
                  % reads_rate)
            print("  launcher, to the file with SHA-256   %8.1f MB/s   (the download less its package check)"
                  % transfer_rate)
            print("  launcher, with the package check     %8.1f MB/s   (the check alone: %.2f s)"
                  % (launcher_rate, check_seconds))
            # A ratio of two medians is known to about the relative noise of
            # a median of the bare loop's runs (twice over).
            noise = noise_of([seconds for _, seconds, _, _ in plain]) / statistics.median(
                seconds for _, seconds, _, _ in plain)

            def noted(ratio):
                return "   (below the run's noise of +-%.2f)" % noise if abs(ratio - 1) < noise else ""
            print("  ratio launcher with its check/bare WinHTTP %5.2f   (target: at least 0.9)"
                  % (launcher_rate / plain_rate))
            print("  ratio launcher less its check/bare WinHTTP %5.2f" % (transfer_rate / plain_rate))
            print("    of which the reads                 %8.2f   (the launcher's reads alone/bare WinHTTP)%s"
                  % (reads_rate / plain_rate, noted(reads_rate / plain_rate)))
            print("    and hash, write, hand-over         %8.2f   (launcher download/the launcher's reads alone)%s"
                  % (transfer_rate / reads_rate, noted(transfer_rate / reads_rate)))
            print("  ratio launcher download/curl         %8.2f" % (transfer_rate / curl_rate))
            print("  (each run, s: launcher %s; bare loop %s; the launcher's reads %s)" % tuple(
                " ".join("%.2f" % seconds for _, seconds, _, _ in runs) for runs in (launcher, plain, reads)))
        print("peak working set of the download:")
        print("  20 MB package                        %8.1f MB" % (peaks[20] / 1e6))
        print("  200 MB package                       %8.1f MB" % (peaks[200] / 1e6))
        print("  ratio 200/20                         %8.2f   (flat: about 1)" % (peaks[200] / peaks[20]))
    finally:
        servers.close()
        subprocess.run(["rm", "-rf", folder])


if __name__ == "__main__":
    main()
