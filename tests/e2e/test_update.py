"""The self-update end to end: the real launcher under Wine asks a real HTTPS
server on the loopback (its test CA trusted in the Wine prefix only),
downloads, checks (with release keys: the signature, made by the real
minisign for the run) and applies packages itself, and goes back."""
import hashlib
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

from harness import BUILD_WIN, LauncherProcess, Port, PortTestCase, VisibleLauncher, colour_runs, find_colour_boxes, \
    run_launcher, launcher_pids, run_windows_unit_tests, windows_of, windows_path
import ssl

from signing import ReleaseKey, keys_file
from release_server import RELEASE_PATH, ReleaseServer, Route, TrustedServers, make_certificates, package_zip, \
    package_by_libarchive, release_document, sha256_digest, with_entry_before_first

servers = None
WINE_VERSION = subprocess.run(["wine", "--version"], capture_output=True, text=True).stdout.strip()
WINE_WITHOUT_TLS_1_3 = re.match(r"wine-(8|10)\.", WINE_VERSION) is not None  # seen here
WINDOW_TOOL = os.path.join(BUILD_WIN, "tools", "window_tool.exe")
PC_PACKAGE = "ZarvelBrimlet-PC-Setup-v1.5.0.zip"
FAILED = "The download failed (no internet, or GitHub did not answer)."
NOT_RELEASE_ZIP = "The download is not a release zip."
REFUSED = ("The release is not signed as this port's releases must be (launcher\\release_keys.txt), so it is not "
           "applied; get the update from the release page: https://github.com/tarnwick/zarvel-brimlet-recomp/releases/latest")
MISMATCH = ("The download does not match the release (size or checksum); get the update from the release page: "
            "https://github.com/tarnwick/zarvel-brimlet-recomp/releases/latest")
INSECURE = "The download address is not an https address; get the update from the release page."


def setUpModule():
    global servers
    servers = TrustedServers()


def tearDownModule():
    servers.close()


def snapshot(port):
    """Every file of the port folder with its digest, except the report."""
    files = {}
    for folder, _, names in os.walk(port.root):
        for name in names:
            full = os.path.join(folder, name)
            relative = os.path.relpath(full, port.root).replace(os.sep, "/")
            if relative != "build/update_test.txt":
                with open(full, "rb") as f:
                    files[relative] = hashlib.sha256(f.read()).hexdigest()
    return files


def publish(package=None, name=PC_PACKAGE, kind="normal", digest="auto", size="auto", url=None, tag="v1.5.0",
            extra_assets=(), signature=None):
    """Serves a release `tag` whose asset `name` is `package` (served as
    `kind`), with `signature` as its .minisig asset when given."""
    servers.reset()
    package = package_zip() if package is None else package
    path = "/download/%s/%s" % (tag, name)
    servers.https.routes[path] = Route(package, kind=kind)
    assets = list(extra_assets) + [(name, url or servers.https.url(path),
                                    len(package) if size == "auto" else size,
                                    sha256_digest(package) if digest == "auto" else digest)]
    if signature is not None:
        servers.https.routes[path + ".minisig"] = Route(signature)
        assets.append((name + ".minisig", servers.https.url(path + ".minisig"), len(signature), None))
    servers.https.routes[RELEASE_PATH] = Route(release_document(tag, assets))
    return package


def serve_release(server):
    """A release v1.5.0 with its PC package, both on `server` alone; returns the package."""
    package = package_zip()
    path = "/download/v1.5.0/" + PC_PACKAGE
    server.routes[path] = Route(package)
    server.routes[RELEASE_PATH] = Route(release_document(
        "v1.5.0", [(PC_PACKAGE, server.url(path), len(package), sha256_digest(package))]))
    return package


class UpdateRunner(PortTestCase):
    """The update self-test run against the loopback host."""

    def update(self, env=None, timeout=90):
        run_env = {"ZB_LAUNCHER_UPDATE_TEST": "1", "ZB_RELEASE_API_HOST": servers.https.host}
        run_env.update(env or {})
        code = run_launcher(self.port, run_env, timeout=timeout)
        if not self.port.exists("build/update_test.txt"):
            self.fail("the launcher ended with code %d and no report; Wine's messages:\n%s"
                      % (code, self.port.wine_log()))
        return code, self.port.read("build/update_test.txt")


class UpdateRun(UpdateRunner):
    def test_a_good_package_is_applied(self):
        package = publish(extra_assets=[("ZarvelBrimlet-Android-Setup-v1.5.0.zip", "https://localhost:1/a.zip", 5,
                                         "sha256:" + "a" * 64)])
        code, report = self.update()
        self.assertEqual(report, "PASS: update to v1.5.0, %d bytes\n  Unpacking the update...\n"
                                 "  Copying the new files...\n  Updated.\n" % len(package))
        self.assertEqual(code, 0)
        self.assertEqual(self.port.read("VERSION"), "1.5.0\n")
        self.assertEqual(self.port.read("notes/new in 1.5.0 \u00e9t\u00e9.txt"), "new\n")
        self.assertTrue(self.port.exists("ZarvelBrimletLauncher.exe.old"))
        self.assertEqual(self.port.read("build/launcher/rebuild_after_update", "rb"), b"v1.5.0\n")
        self.assertFalse(self.port.exists("build/update/apply.ps1"), "no PowerShell script any more")
        self.assertIn("version 1.0.0\r\n", self.port.read("build/update/previous/manifest.txt", "rb").decode())
        self.assertFalse(self.port.exists("build/update/update.zip"))
        self.assertFalse(self.port.exists("build/update/update.zip.download"))
        self.assertEqual(servers.https.requests, [RELEASE_PATH, "/download/v1.5.0/" + PC_PACKAGE])

    def test_an_update_backs_up_the_saves_first_and_leaves_the_card_as_it_was(self):
        publish()
        card = os.urandom(512 * 1024)
        self.port.write("saves/card_a.raw", card, "wb")
        backups = self.port.path("save backups \u00e9t\u00e9 [x]")
        code, report = self.update({"ZB_SAVE_BACKUPS": windows_path(backups)})
        self.assertEqual(code, 0, report)
        self.assertEqual(self.port.read("saves/card_a.raw", "rb"), card)
        made = [name for name in os.listdir(backups) if not name.startswith(".partial-")]
        self.assertEqual(len(made), 1, made)
        with open(os.path.join(backups, made[0], "card_a.raw"), "rb") as f:
            self.assertEqual(f.read(), card)
        with open(os.path.join(backups, made[0], "manifest.txt")) as f:
            self.assertIn("why before the update to v1.5.0", f.read())

    def test_a_package_with_files_under_saves_is_refused_before_anything_is_unpacked(self):
        publish(package_zip(extra={"saves/card_a.raw": b"a maintainer's card"}))
        self.port.write("saves/card_a.raw", b"the player's card", "wb")
        code, report = self.update()
        self.assertEqual(code, 1)
        self.assertIn("saves\\, which are the player's own", report)
        self.assertEqual(self.port.read("saves/card_a.raw", "rb"), b"the player's card")
        self.assertEqual(self.port.read("VERSION"), "1.0.0\n")

    def test_a_release_zipped_by_libarchive_is_applied(self):
        # As Windows' own tar.exe writes it, to a file and to a pipe: deflated,
        # sizes after the data.
        for to_pipe in (False, True):
            with self.subTest(to_pipe=to_pipe):
                self.port = Port()
                self.addCleanup(self.port.remove)
                package = publish(package=package_by_libarchive(to_pipe=to_pipe))
                code, report = self.update()
                self.assertEqual(report.splitlines()[0], "PASS: update to v1.5.0, %d bytes" % len(package))
                self.assertEqual(code, 0)
                self.assertEqual(self.port.read("VERSION"), "1.5.0\n")
                self.assertEqual(self.port.read("notes/new in 1.5.0 \u00e9t\u00e9.txt"), "new\n")

    def test_failures_leave_the_port_as_it_was(self):
        slip = package_zip(names=["Port/setup/setup.ps1", "Port/../../escaped.txt"])
        no_setup = package_zip(names=["Port/ZarvelBrimletLauncher.exe", "Port/VERSION"])
        # A part that PowerShell's archive module would trim into "..".
        trims_into_parent = package_zip(names=["Port/setup/setup.ps1", "Port/..\u00a0/escaped.txt"])
        # A local header naming another file than the directory does (bsdtar unpacks by it).
        other_local_name = bytearray(package_zip(names=["Port/setup/setup.ps1", "Port/readme.txt"]))
        at = other_local_name.find(b"Port/readme.txt")
        other_local_name[at:at + 15] = b"Port/evil.exe.x"
        # The bytes the report names: what arrived before the failure ("all"
        # is the whole served package; the short body sends it all and then
        # closes 100 bytes early).
        cases = [
            ("404", lambda: publish(package=b"", kind="normal", size=0, digest=None,
                                    url=servers.https.url("/download/v1.5.0/missing/" + PC_PACKAGE)), FAILED, 0),
            # The short body's Content-Length is 100 past the package: past the stated size, nothing is read.
            ("a Content-Length past the stated size", lambda: publish(kind="short"), FAILED, 0),
            ("body shorter than Content-Length", lambda: publish(kind="short", size=None), FAILED, "all"),
            ("wrong digest", lambda: publish(digest="sha256:" + "0" * 64), MISMATCH, "all"),
            ("zip-slip entry", lambda: publish(package=slip), NOT_RELEASE_ZIP, "all"),
            ("no setup\\setup.ps1", lambda: publish(package=no_setup), NOT_RELEASE_ZIP, "all"),
            ("a name part that trims into ..", lambda: publish(package=trims_into_parent), NOT_RELEASE_ZIP, "all"),
            ("a local header with another name", lambda: publish(package=bytes(other_local_name)), NOT_RELEASE_ZIP,
             "all"),
            ("an entry hidden before the first", lambda: publish(package=with_entry_before_first(package_zip())),
             NOT_RELEASE_ZIP, "all"),
            ("http address", lambda: publish(url=servers.http.url("/download/v1.5.0/" + PC_PACKAGE)), INSECURE, 0),
            ("redirect from https to http", self.publish_http_redirect, FAILED, 0),
        ]
        for what, serve, message, received in cases:
            with self.subTest(what):
                port = Port()
                self.addCleanup(port.remove)
                self.port = port
                package = serve()
                before = snapshot(port)
                code, report = self.update()
                expected_bytes = len(package) if received == "all" else received
                self.assertEqual(report.splitlines()[0], "FAIL: update to v1.5.0, %d bytes, %s"
                                 % (expected_bytes, message))
                self.assertEqual(code, 1)
                self.assertFalse(port.exists("build/update/update.zip"))
                self.assertFalse(port.exists("build/update/update.zip.download"))
                self.assertEqual(snapshot(port), before)
                if what == "redirect from https to http":
                    self.assertNotIn("/plain/" + PC_PACKAGE, servers.http.requests)

    def publish_http_redirect(self):
        package = publish(kind="redirect")
        # The plain server would hand over a good package: following the redirect would pass.
        servers.http.routes["/plain/" + PC_PACKAGE] = Route(package)
        servers.https.routes["/download/v1.5.0/" + PC_PACKAGE].location = servers.http.url("/plain/" + PC_PACKAGE)
        return package

    @staticmethod
    def publish_https_redirect():
        package = publish(kind="redirect")
        servers.https.routes["/objects/elsewhere.zip"] = Route(package)
        servers.https.routes["/download/v1.5.0/" + PC_PACKAGE].location = servers.https.url("/objects/elsewhere.zip")

    def test_no_length_and_an_https_redirect_pass(self):
        cases = [("no Content-Length", lambda: publish(kind="no_length")),
                 ("302 to another https path", self.publish_https_redirect)]
        for what, serve in cases:
            with self.subTest(what):
                self.port = Port()
                self.addCleanup(self.port.remove)
                serve()
                code, report = self.update()
                self.assertTrue(report.startswith("PASS: update to v1.5.0, "), report)
                self.assertEqual(code, 0)
                self.assertEqual(self.port.read("VERSION"), "1.5.0\n")

    def test_no_update_is_offered(self):
        def answer(route):
            publish()
            servers.https.routes[RELEASE_PATH] = route

        def switched_off(port):
            publish()
            port.write("saves/settings.ini", "fov=70\nupdate_check=0\n")

        # (what, how the host and the port are set up, the requests the host
        # must see, whether the page offers "Check again": the host gave no answer)
        cases = [
            ("equal version", lambda port: publish(tag="v1.0.0"), [RELEASE_PATH], False),
            ("403", lambda port: answer(Route(b"rate limited", status=403)), [RELEASE_PATH], True),
            ("update_check=0", switched_off, [], False),
            ("a server that never answers", lambda port: answer(Route(kind="hang")), [RELEASE_PATH], True),
        ]
        # The page's picture with a newer release: the download is offered.
        publish()
        picture = self.shot(env={"ZB_RELEASE_API_HOST": servers.https.host, "ZB_LAUNCHER_PAGE": "6"}, timeout=60)
        self.assertTrue(find_colour_boxes(picture, PRIMARY, PAGE_AREA), "no download offered for a newer release")
        for what, set_up, requests, check_again in cases:
            with self.subTest(what):
                self.port = Port()
                self.addCleanup(self.port.remove)
                set_up(self.port)
                code, report = self.update()
                self.assertEqual(report, "FAIL: no update found\n")
                self.assertEqual(code, 1)
                self.assertEqual(servers.https.requests, requests)
                # The screenshot run waits for the check, which ends however the
                # host behaves; the Update page then offers no download.
                picture = self.shot(env={"ZB_RELEASE_API_HOST": servers.https.host, "ZB_LAUNCHER_PAGE": "6"},
                                    timeout=60)
                self.assertEqual(find_colour_boxes(picture, PRIMARY, PAGE_AREA), [], "a download was offered")
                self.assertEqual(bool(find_colour_boxes(picture, BUTTON, PAGE_AREA, min_run=20)), check_again,
                                 "Check again offered or missing")
        # Offline: nothing listens at the host's address; the page says the
        # check got no answer and offers Check again, never "the newest version".
        self.port = Port()
        self.addCleanup(self.port.remove)
        picture = self.shot("update-offline.png", env={"ZB_RELEASE_API_HOST": "127.0.0.1:9", "ZB_LAUNCHER_PAGE": "6"},
                            timeout=60)
        self.assertTrue(find_colour_boxes(picture, BUTTON, PAGE_AREA, min_run=20), "no Check again offline")

    def test_switch_installer_leaves_no_marker(self):
        publish(name="ZarvelBrimlet-Switch-Setup-v1.5.0.zip")
        code, report = self.update({"ZB_INSTALLER": "switch"})
        self.assertTrue(report.startswith("PASS: update to v1.5.0, "), report)
        self.assertEqual(code, 0)
        self.assertFalse(self.port.exists("build/launcher/rebuild_after_update"))

    def test_an_apply_that_fails_at_its_nth_file_leaves_the_port_byte_for_byte(self):
        # The package's files in its order: setup.ps1, VERSION, the notes, the exe.
        names = ["setup\\setup.ps1", "VERSION", "notes\\new in 1.5.0 \u00e9t\u00e9.txt", "ZarvelBrimletLauncher.exe"]
        for n in (1, 2, 4):
            with self.subTest(n=n):
                self.port = Port()
                self.addCleanup(self.port.remove)
                self.port.write("notes/kept [x].txt", "the player's note\n")
                package = publish()
                before = snapshot(self.port)
                code, report = self.update({"ZB_TEST_APPLY_FAIL_AT": str(n)})
                self.assertEqual(report.splitlines()[0], "FAIL: update to v1.5.0, %d bytes, Unpacking the update "
                                 "failed: Copying failed: %s could not be written (is it in use, or the disk full?); "
                                 "every file was put back as it was." % (len(package), names[n - 1]))
                self.assertEqual(code, 1)
                self.assertEqual(snapshot(self.port), before)
                self.assertFalse(self.port.exists("ZarvelBrimletLauncher.exe.old"))
                self.assertFalse(self.port.exists("build/update/previous"))
                self.assertFalse(self.port.exists("build/launcher/rebuild_after_update"))


class SignedUpdates(UpdateRunner):
    """A port with launcher\\release_keys.txt takes only a package with a good
    signature by one of its keys, for the release and package asked for;
    keys change hands through a signed release."""

    @classmethod
    def setUpClass(cls):
        cls.key, cls.next_key, cls.stranger = ReleaseKey("old"), ReleaseKey("new"), ReleaseKey("stranger")

    @classmethod
    def tearDownClass(cls):
        for key in (cls.key, cls.next_key, cls.stranger):
            key.remove()

    def setUp(self):
        super().setUp()
        self.port.write("launcher/release_keys.txt", keys_file(self.key))

    def signed(self, package, key=None, comment="version:v1.5.0 file:" + PC_PACKAGE, name=PC_PACKAGE):
        return (key or self.key).sign(package, name, comment)

    def test_a_signed_release_applies_and_every_other_is_refused_with_nothing_unpacked(self):
        package = package_zip()
        good = self.signed(package)
        lines = good.split(b"\n")
        bad = bytearray(good)
        at = len(lines[0]) + 1 + len(lines[1]) - 5  # a byte of the signature itself, not of the key's ID
        bad[at] = ord("A") if bad[at] != ord("A") else ord("B")
        cases = [
            ("unsigned", None, "the release has no signature (%s.minisig)" % PC_PACKAGE),
            ("a bad signature", bytes(bad), "its signature does not match the package"),
            ("an unknown key", self.signed(package, self.stranger),
             "it is signed with key %s, which is not one of this port's release keys" % self.stranger.key_id),
            ("another version", self.signed(package, comment="version:v1.4.0 file:" + PC_PACKAGE),
             "it is signed for version v1.4.0, not v1.5.0"),
            ("a lower version", self.signed(package, comment="version:v0.9.0 file:" + PC_PACKAGE),
             "it is signed for version v0.9.0, not v1.5.0"),
            ("another package", self.signed(package, comment="version:v1.5.0 file:ZarvelBrimlet-Switch-Setup-v1.5.0.zip"),
             "it is signed for the package ZarvelBrimlet-Switch-Setup-v1.5.0.zip, not " + PC_PACKAGE),
        ]
        for what, signature, reason in cases:
            with self.subTest(what):
                self.port = Port()
                self.addCleanup(self.port.remove)
                self.port.write("launcher/release_keys.txt", keys_file(self.key))
                publish(package, signature=signature)
                before = snapshot(self.port)
                code, report = self.update()
                self.assertEqual(code, 1, report)
                self.assertEqual(report.splitlines()[0], "FAIL: update to v1.5.0, %d bytes, %s" % (len(package), REFUSED))
                self.assertIn("The update failed: %s." % reason, report)
                self.assertEqual(snapshot(self.port), before, what + ": nothing unpacked")
                self.assertFalse(self.port.exists("build/update/unpacked"))
        self.port = Port()
        self.addCleanup(self.port.remove)
        self.port.write("launcher/release_keys.txt", keys_file(self.key))
        publish(package, signature=good)
        code, report = self.update()
        self.assertEqual(code, 0, report)
        self.assertEqual(self.port.read("VERSION"), "1.5.0\n")

    def test_keys_change_hands_only_through_a_release_the_current_key_signed(self):
        handover = package_zip(extra={"launcher/release_keys.txt": keys_file(self.next_key)})
        # Signed only by the new key: a host alone cannot swap the keys.
        publish(handover, signature=self.signed(handover, self.next_key))
        before = snapshot(self.port)
        code, report = self.update()
        self.assertEqual(code, 1, report)
        self.assertIn("it is signed with key %s, which is not one of this port's release keys" % self.next_key.key_id,
                      report)
        self.assertEqual(snapshot(self.port), before)
        # Signed by the current key: applied, and the new key is the port's.
        publish(handover, signature=self.signed(handover))
        code, report = self.update()
        self.assertEqual(code, 0, report)
        self.assertEqual(self.port.read("launcher/release_keys.txt"), keys_file(self.next_key))
        # The old key, left out of the new file, is no longer trusted; the new one is.
        name = "ZarvelBrimlet-PC-Setup-v1.6.0.zip"
        later = package_zip(version="1.6.0", top="ZarvelBrimlet-v1.6.0")
        publish(later, name=name, tag="v1.6.0", signature=self.signed(later, comment="version:v1.6.0 file:" + name, name=name))
        code, report = self.update()
        self.assertEqual(code, 1, report)
        self.assertIn("it is signed with key %s" % self.key.key_id, report)
        publish(later, name=name, tag="v1.6.0",
                signature=self.signed(later, self.next_key, comment="version:v1.6.0 file:" + name, name=name))
        code, report = self.update()
        self.assertEqual(code, 0, report)
        self.assertEqual(self.port.read("VERSION"), "1.6.0\n")

    def test_without_keys_a_release_is_applied_as_before(self):
        # No launcher\\release_keys.txt: the digest and the zip rules hold, no
        # signature is asked for or read (the Update page says "This release
        # is not signed.", as the page tests show).
        os.remove(self.port.path("launcher/release_keys.txt"))
        package = package_zip()
        publish(package, signature=self.signed(package, self.stranger))
        code, report = self.update()
        self.assertEqual(code, 0, report)
        self.assertEqual(self.port.read("VERSION"), "1.5.0\n")
        self.assertNotIn("/download/v1.5.0/%s.minisig" % PC_PACKAGE, servers.https.requests)


class BoundedWaits(UpdateRunner):
    def test_an_abort_leaves_the_handle_to_the_reading_thread(self):
        # The Windows unit test HttpsAbort.* against this host's stalling path.
        servers.reset()
        servers.https.routes["/stall"] = Route(b"s" * 70000, kind="stall")  # 64 KiB, then silence
        code, text = run_windows_unit_tests("HttpsAbort.*", dict(os.environ, ZB_TEST_HTTPS_HOST=servers.https.host))
        self.assertEqual(code, 0, text)
        self.assertIn("1 test", text)
        self.assertNotIn("SKIPPED", text)

    def test_a_redirect_to_plain_http_is_refused_even_with_the_policy_off(self):
        # The Windows unit test HttpsRedirect.* against /to-plain, which
        # redirects to the plain HTTP twin: with WinHTTP's policy switched off
        # the plain host is reached, and the launcher's own check refuses it.
        servers.reset()
        servers.https.routes["/to-plain"] = Route(kind="redirect", location=servers.http.url("/plain-answer"))
        servers.http.routes["/plain-answer"] = Route(b"a plain answer")
        code, text = run_windows_unit_tests("HttpsRedirect.*", dict(os.environ, ZB_TEST_HTTPS_HOST=servers.https.host))
        self.assertEqual(code, 0, text)
        self.assertIn("1 test", text)
        self.assertNotIn("SKIPPED", text)
        self.assertIn("/plain-answer", servers.http.requests, "the policy was off: the redirect was followed")

    def test_a_release_host_that_drips_its_answer_is_given_up(self):
        # A byte every 2 s keeps each read alive: only the check's own 30 s
        # limit ends it (the run's 75 s limit fails the test otherwise).
        publish()
        document = servers.https.routes[RELEASE_PATH].body
        servers.https.routes[RELEASE_PATH] = Route(document, kind="drip", chunk_delay=2.0)
        code, report = self.update(timeout=75)
        self.assertEqual(report, "FAIL: no update found\n")
        self.assertEqual(code, 1)

    def test_a_download_that_stops_sending_fails(self):
        publish(kind="stall")  # the first 64 KiB, then silence on an open connection
        code, report = self.update(timeout=90)
        self.assertEqual(report.splitlines()[0], "FAIL: update to v1.5.0, 65536 bytes, " + FAILED)
        self.assertEqual(code, 1)
        self.assertFalse(self.port.exists("build/update/update.zip.download"))

    def test_a_download_that_trickles_fails(self):
        # A byte every 20 s keeps each read alive; fewer than 1 KiB in 30 s
        # ends the download all the same.
        publish(kind="drip")
        servers.https.routes["/download/v1.5.0/" + PC_PACKAGE].chunk_delay = 20
        code, report = self.update(timeout=150)
        first = report.splitlines()[0]
        self.assertTrue(first.startswith("FAIL: update to v1.5.0, ") and first.endswith(", " + FAILED), first)
        self.assertEqual(code, 1)
        self.assertFalse(self.port.exists("build/update/update.zip.download"))

    def test_a_body_past_the_stated_size_ends_the_download(self):
        # No Content-Length, and more bytes than the asset's stated size: the
        # download stops there instead of filling the disk.
        package = package_zip()
        big = package + b"\0" * (4 << 20)
        publish(package=big, kind="no_length", size=len(package), digest=None)
        path = "/download/v1.5.0/" + PC_PACKAGE
        code, report = self.update()
        first = report.splitlines()[0]
        self.assertTrue(first.endswith(", " + FAILED), first)
        self.assertEqual(code, 1)
        written = int(first.split(", ")[1].split()[0])
        self.assertLessEqual(written, len(package) + 65536)
        self.assertFalse(self.port.exists("build/update/update.zip.download"))

    def test_tls_1_2_only_and_1_3_only_hosts(self):
        """The launcher asks for TLS 1.2 and 1.3 (1.2 alone where the system
        refuses the pair). Wine 8's and 10's WinHTTP reach no TLS 1.3-only
        host: there the outcome is stated, so a Wine that gains 1.3 fails
        this test until the expectation follows it."""
        for name, versions in [("TLS 1.2", (ssl.TLSVersion.TLSv1_2, ssl.TLSVersion.TLSv1_2)),
                               ("TLS 1.3", (ssl.TLSVersion.TLSv1_3, ssl.TLSVersion.TLSv1_3))]:
            with self.subTest(name):
                server = ReleaseServer(servers.certificate, servers.key, tls_versions=versions)
                self.addCleanup(server.stop)
                package = serve_release(server)
                self.port = Port()
                self.addCleanup(self.port.remove)
                code, report = self.update({"ZB_RELEASE_API_HOST": server.host})
                if name == "TLS 1.3" and WINE_WITHOUT_TLS_1_3:
                    self.assertEqual(report, "FAIL: no update found\n")
                    self.assertEqual(code, 1)
                    self.assertEqual(server.requests, [], "a request reached the TLS 1.3-only host")
                    continue
                self.assertTrue(report.startswith("PASS: update to v1.5.0, %d bytes" % len(package)), report)
                self.assertEqual(code, 0)


class OtherOutcomes(UpdateRunner):
    def test_a_host_whose_certificate_is_not_trusted_is_refused(self):
        # A second CA the Wine prefix does not trust: code that ignored
        # certificate errors would take the release and the package.
        folder = tempfile.mkdtemp(prefix="zb_untrusted_")
        self.addCleanup(shutil.rmtree, folder, True)
        _, certificate, key = make_certificates(folder)
        untrusted = ReleaseServer(certificate, key)
        self.addCleanup(untrusted.stop)
        serve_release(untrusted)
        path = "/download/v1.5.0/" + PC_PACKAGE
        # The release check against it: no update offered.
        code, report = self.update({"ZB_RELEASE_API_HOST": untrusted.host})
        self.assertEqual(report, "FAIL: no update found\n")
        self.assertEqual(code, 1)
        # The trusted host names a package on the untrusted one: the download fails, nothing is written.
        publish(url=untrusted.url(path))
        before = snapshot(self.port)
        code, report = self.update()
        self.assertEqual(report.splitlines()[0], "FAIL: update to v1.5.0, 0 bytes, " + FAILED)
        self.assertEqual(code, 1)
        self.assertEqual(snapshot(self.port), before)
        self.assertEqual(untrusted.bytes_sent, {})

    def test_a_newer_release_without_a_package_for_this_mode(self):
        publish(name="ZarvelBrimlet-Android-Setup-v1.5.0.zip")  # the PC launcher's package is missing
        code, report = self.update()
        self.assertEqual(report, "FAIL: update to v1.5.0, 0 bytes, This release has no download for this version.\n")
        self.assertEqual(code, 1)
        self.assertEqual(servers.https.requests, [RELEASE_PATH])


class MinimisedWindow(PortTestCase):
    def test_nothing_is_drawn_while_minimised(self):
        """A screenshot run waits for the release check; with the window
        minimised meanwhile, no frame is rendered, so the picture waits too."""
        publish()
        servers.https.routes[RELEASE_PATH] = Route(kind="hang")  # the check ends after its 5 s time-out
        process = LauncherProcess(self.port, {"ZB_LAUNCHER_SHOT": "shot.png", "ZB_RELEASE_API_HOST": servers.https.host})
        self.addCleanup(process.kill)
        deadline = time.time() + 20
        while subprocess.run(["wine", WINDOW_TOOL, "minimize", "Zarvel Brimlet"]).returncode != 0:
            self.assertLess(time.time(), deadline, "the window never showed")
            time.sleep(0.2)
        time.sleep(10)  # the check is over: a rendered frame would take the picture now
        state = subprocess.run(["wine", WINDOW_TOOL, "state", "Zarvel Brimlet"], capture_output=True, text=True)
        self.assertTrue(state.stdout.startswith("iconic"), "the window is no longer minimised: " + state.stdout)
        self.assertTrue(process.running())
        self.assertFalse(self.port.exists("shot.png"))
        subprocess.run(["wine", WINDOW_TOOL, "restore", "Zarvel Brimlet"], check=True)
        self.assertEqual(process.wait(30), 0)
        self.assertTrue(self.port.exists("shot.png"))


PRIMARY = (235, 184, 61)   # a primary button's fill
BUTTON = (38, 46, 71)      # an ordinary button's fill
PAGE_AREA = (240, 280, 1280, 720)  # right of the sidebar, above the footer
ERROR_TEXT = (242, 115, 102)       # the theme's error colour


class UpdateByRealInput(PortTestCase):
    """The Update page driven by real clicks (xdotool) in a visible window;
    buttons are found by their fill inside the page area."""

    port_options = {"banner": True}

    def visible_launcher(self):
        launcher = VisibleLauncher(self.port, {"ZB_RELEASE_API_HOST": servers.https.host, "ZB_LAUNCHER_PAGE": "6"},
                                   timeout=120)
        self.addCleanup(launcher.kill)
        return launcher

    def test_download_apply_and_restart(self):
        publish()
        launcher = self.visible_launcher()
        download = launcher.wait_for_box(PRIMARY, PAGE_AREA, timeout=30)
        launcher.click(*download)
        self.wait_for(lambda: self.port.exists("build/launcher/rebuild_after_update"), "the apply")
        time.sleep(1.0)
        self.keep_for_the_eye(launcher, "update-applied.png")
        self.assertTrue(self.port.exists("ZarvelBrimletLauncher.exe.old"))
        restart = launcher.wait_for_box(PRIMARY, PAGE_AREA, timeout=10)
        old_pids = set(launcher_pids(self.port.root))
        launcher.click(*restart)
        self.assertEqual(launcher.wait_exit(), 0)
        # The new exe (from the package) starts and removes the backup first thing.
        self.wait_for(lambda: not self.port.exists("ZarvelBrimletLauncher.exe.old"), "the new launcher's start")
        # The new launcher's window, found by its process: the old exe's may still be listed as it
        # closes, with the very window id the new one gets.
        new_windows = lambda: windows_of([p for p in launcher_pids(self.port.root) if p not in old_pids],
                                         "^Zarvel Brimlet$")
        self.wait_for(new_windows, "the new window")
        # The new launcher was started by the old one, not by the harness: it
        # is closed here as a player would, and must end, so no later test
        # finds its window. (Forced only if it did not.)
        self.addCleanup(subprocess.run, ["wine", "taskkill", "/F", "/IM", "ZarvelBrimletLauncher.exe"],
                        capture_output=True, timeout=60)
        folder = os.path.basename(self.port.root)
        running = lambda: subprocess.run(["pgrep", "-f", folder], capture_output=True).returncode == 0
        self.assertTrue(running(), "the new launcher is not seen by its folder's name")
        new_window = new_windows()[0]
        subprocess.run(["xdotool", "windowfocus", new_window], stderr=subprocess.DEVNULL)
        time.sleep(0.5)
        # Real key events to the focused window, as VisibleLauncher.key sends them: under Wine 10
        # "key --window" (XSendEvent) failed with BadWindow on a window that was still there
        # seconds later (seen by listing this launcher's windows twice a second).
        subprocess.run(["xdotool", "key", "alt+F4"], check=True)
        self.wait_for(lambda: not new_windows(), "the new launcher's window to close", 60)
        self.wait_for(lambda: not running(), "the new launcher's process to end", 60)

    def test_go_back_lays_the_version_before_back_byte_for_byte(self):
        publish()
        self.port.write("notes/kept [x].txt", "the player's note\n")
        before = snapshot(self.port)
        code, report = UpdateRunner.update(self)
        self.assertEqual(code, 0, report)
        self.assertNotEqual(snapshot(self.port), before)
        # The release host now offers nothing newer: the page shows "Go back to 1.0.0", the one button in it.
        launcher = self.visible_launcher()
        back = launcher.wait_for_box(BUTTON, PAGE_AREA, timeout=30)
        self.keep_for_the_eye(launcher, "go-back-offered.png")
        old_pids = set(launcher_pids(self.port.root))
        launcher.click(*back)
        # Laid back, the launcher restarts as the version before, which asks for a rebuild.
        self.assertEqual(launcher.wait_exit(), 0)
        self.assertEqual(self.port.read("build/launcher/rebuild_after_update"), "1.0.0\n")
        after = {name: digest for name, digest in snapshot(self.port).items()
                 if not name.startswith("build/") and name != "ZarvelBrimletLauncher.exe.old"}
        self.assertEqual(after, {name: digest for name, digest in before.items() if not name.startswith("build/")})
        self.assertFalse(self.port.exists("build/update/previous"), "the kept version is used up")
        # The restarted launcher (started by the old one, not the harness) is closed as a player would.
        self.addCleanup(subprocess.run, ["wine", "taskkill", "/F", "/IM", "ZarvelBrimletLauncher.exe"],
                        capture_output=True, timeout=60)
        new_windows = lambda: windows_of([p for p in launcher_pids(self.port.root) if p not in old_pids],
                                         "^Zarvel Brimlet$")
        self.wait_for(new_windows, "the restarted launcher's window")
        subprocess.run(["xdotool", "windowfocus", new_windows()[0]], stderr=subprocess.DEVNULL)
        time.sleep(0.5)
        subprocess.run(["xdotool", "key", "alt+F4"], check=True)
        self.wait_for(lambda: not new_windows(), "the restarted launcher's window to close", 60)

    def test_a_failed_download_is_tried_again(self):
        package = publish()
        path = "/download/v1.5.0/" + PC_PACKAGE
        servers.https.routes[path] = Route(b"busy", status=503)  # the host fails this once
        launcher = self.visible_launcher()
        download = launcher.wait_for_box(PRIMARY, PAGE_AREA, timeout=30)
        launcher.click(*download)
        self.wait_for(lambda: servers.https.requests.count(path) == 1, "the first download's request")
        # The failure's line first: a picture taken before the window shows
        # the download under way still has the button, and a press then
        # lands on a download that is about to fail.
        self.wait_for(lambda: colour_runs(self.keep(launcher, "update-failed.png"), ERROR_TEXT, PAGE_AREA,
                                          tolerance=25, min_run=1), "the failure's line", 30)
        launcher.wait_for_box(PRIMARY, PAGE_AREA, timeout=30)  # DOWNLOAD AND INSTALL again, after the failure
        self.assertFalse(self.port.exists("build/update/update.zip.download"))
        servers.https.routes[path] = Route(package)
        launcher.click(*download)
        self.wait_for(lambda: self.port.exists("build/launcher/rebuild_after_update"), "the second try's apply")
        self.assertEqual(servers.https.requests.count(path), 2)
        self.assertEqual(self.port.read("VERSION"), "1.5.0\n")

    def test_cancel_during_a_slow_transfer(self):
        # 24 MB in 64 KiB chunks 200 ms apart: over a minute unless cancelled.
        big = package_zip(names=["Port/setup/setup.ps1"]) + b"\0" * (24 << 20)
        publish(package=big)
        servers.https.routes["/download/v1.5.0/" + PC_PACKAGE].chunk_delay = 0.2
        launcher = self.visible_launcher()
        download = launcher.wait_for_box(PRIMARY, PAGE_AREA, timeout=30)
        launcher.click(*download)
        path = "/download/v1.5.0/" + PC_PACKAGE
        self.wait_for(lambda: servers.https.bytes_sent.get(path, 0) > (1 << 20), "the transfer")
        self.assertTrue(self.port.exists("build/update/update.zip.download"))
        self.keep_for_the_eye(launcher, "update-downloading.png")
        # Cancel sits right of the progress bar, on the download button's row.
        cancel = launcher.wait_for_box(BUTTON, (download[0], download[1] - 15, 1280, download[1] + 15), 10,
                                       rightmost=True)
        launcher.click(*cancel)
        self.keep_for_the_eye(launcher, "update-cancel-pressed.png")
        self.wait_for(lambda: not self.port.exists("build/update/update.zip.download"), "the file's removal", 30)
        self.assertLess(servers.https.bytes_sent.get(path, 0), len(big) // 2)
        launcher.wait_for_box(PRIMARY, PAGE_AREA, timeout=10)  # DOWNLOAD AND INSTALL again (state 4)
        self.keep_for_the_eye(launcher, "update-cancelled.png")
        self.assertFalse(self.port.exists("build/update/update.zip"))


    def test_cancel_shows_at_once_and_closing_ends_normally_while_a_read_waits(self):
        publish(kind="stall")
        launcher = self.visible_launcher()
        download = launcher.wait_for_box(PRIMARY, PAGE_AREA, timeout=30)
        launcher.click(*download)
        path = "/download/v1.5.0/" + PC_PACKAGE
        self.wait_for(lambda: servers.https.bytes_sent.get(path, 0) > 0, "the first chunk")
        cancel = launcher.wait_for_box(BUTTON, (download[0], download[1] - 15, 1280, download[1] + 15), 10,
                                       rightmost=True)
        launcher.click(*cancel)  # the read still waits for a silent host
        # DOWNLOAD AND INSTALL again: the click returns about 0.6 s after the press.
        launcher.wait_for_box(PRIMARY, PAGE_AREA, timeout=2)
        # Pressed again at once, the button is not lost: the second download
        # starts as soon as the cancelled one's thread has ended, which Cancel
        # brings about within moments although the host stays silent (a thread
        # left in its read would end only at the read's own 30 s limit).
        cancelled_at = time.monotonic()
        launcher.click(*download)
        self.wait_for(lambda: servers.https.requests.count(path) >= 2, "the second download's request", 60)
        ended_after = time.monotonic() - cancelled_at
        print(f"\n  the second download's request came {ended_after:.1f} s after the press", file=sys.stderr)
        self.assertLess(ended_after, 15, "the cancelled download's thread lived on")
        # Closed while that read still waits: the launcher ends at once with
        # its normal code instead of aborting or waiting for the network.
        launcher.key("alt+F4")
        self.assertEqual(launcher.process.wait(15), 0)

        # The same without Cancel, straight from the download.
        again = Port()
        self.addCleanup(again.remove)
        self.port = again
        publish(kind="stall")
        launcher = self.visible_launcher()
        launcher.click(*launcher.wait_for_box(PRIMARY, PAGE_AREA, timeout=30))
        self.wait_for(lambda: servers.https.bytes_sent.get(path, 0) > 0, "the first chunk")
        self.assertTrue(again.exists("build/update/update.zip.download"))
        launcher.key("alt+F4")
        self.assertEqual(launcher.process.wait(15), 0)
        # The half package is gone at the next start (a loaded machine may
        # take long for the screenshot run's 600 frames).
        self.shot(env={"ZB_RELEASE_API_HOST": servers.https.host}, timeout=180)
        self.assertFalse(again.exists("build/update/update.zip.download"))


if __name__ == "__main__":
    unittest.main()
