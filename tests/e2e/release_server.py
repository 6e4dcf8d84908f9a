"""A real HTTPS server on the loopback that plays the release host for the
end-to-end tests: the latest-release document and the packages, with the
misbehaviours the tests need. Its CA is made at test time and trusted only
inside the Wine prefix (tests/tools/trust_test_ca.exe), then removed again.
"""
import hashlib
import http.server
import io
import json
import os
import shutil
import socket
import ssl
import subprocess
import tempfile
import struct
import threading
import time
import zipfile
import zlib

from harness import BUILD_WIN, LAUNCHER_EXE, windows_path

RELEASE_PATH = "/repos/tarnwick/zarvel-brimlet-recomp/releases/latest"
TRUST_TOOL = os.path.join(BUILD_WIN, "tools", "trust_test_ca.exe")


TEST_CA_NAME = "Zarvel launcher test CA"


def make_certificates(folder):
    """A CA and a certificate for localhost signed by it; returns (ca_der, cert, key)."""
    def openssl(*args):
        subprocess.run(["openssl"] + list(args), cwd=folder, check=True, capture_output=True)
    openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out", "ca.pem", "-days", "2",
            "-subj", "/CN=" + TEST_CA_NAME, "-addext", "basicConstraints=critical,CA:TRUE",
            "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    openssl("req", "-newkey", "rsa:2048", "-nodes", "-keyout", "server.key", "-out", "server.csr",
            "-subj", "/CN=localhost")
    with open(os.path.join(folder, "server.ext"), "w") as ext:
        ext.write("subjectAltName=DNS:localhost\nextendedKeyUsage=serverAuth\n")
    openssl("x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
            "-out", "server.pem", "-days", "2", "-extfile", "server.ext")
    openssl("x509", "-in", "ca.pem", "-outform", "der", "-out", "ca.der")
    return (os.path.join(folder, name) for name in ("ca.der", "server.pem", "server.key"))


# Wine 10 checks a server against its system's certificate files alone, so
# inside the DXVK chroot (and only there: the host's store is never touched)
# the CA also goes into that chroot's store.
SYSTEM_CA_FILE = "/usr/local/share/ca-certificates/zarvel-launcher-test.crt"


def trust_ca_in_chroot_store(ca_der, remove=False):
    if not os.environ.get("ZB_TRUST_CA_IN_SYSTEM_STORE"):
        return
    if remove:
        if os.path.exists(SYSTEM_CA_FILE):
            os.remove(SYSTEM_CA_FILE)
    else:
        subprocess.run(["openssl", "x509", "-inform", "der", "-in", ca_der, "-out", SYSTEM_CA_FILE], check=True)
    subprocess.run(["update-ca-certificates", "--fresh"], check=True, capture_output=True)


def trust_ca(ca_der, remove=False):
    trust_ca_in_chroot_store(ca_der, remove)
    arguments = ["--remove"] if remove else []
    subprocess.run(["wine", TRUST_TOOL] + arguments + [windows_path(ca_der)], check=not remove,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)


def package_zip(version="1.5.0", top="ZarvelBrimlet-v1.5.0", names=None, exe_name="ZarvelBrimletLauncher.exe", extra=None):
    """A release package as bytes: one top folder with a port in it (the real
    launcher exe as the new one, and `extra` files by their names below the
    top folder), stored so the stand-in can unpack it."""
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", zipfile.ZIP_STORED) as z:
        if names is not None:
            for name in names:
                z.writestr(name, "x")
        else:
            z.writestr(top + "/setup/setup.ps1", "# setup of %s\n" % version)
            z.writestr(top + "/VERSION", version + "\n")
            z.writestr(top + "/notes/new in %s \u00e9t\u00e9.txt" % version, "new\n")
            z.write(LAUNCHER_EXE, top + "/" + exe_name)
            for name, data in (extra or {}).items():
                z.writestr(top + "/" + name, data)
    return buffer.getvalue()


def package_by_libarchive(version="1.5.0", top="ZarvelBrimlet-v1.5.0", to_pipe=True):
    """The same port as package_zip, zipped by bsdtar (libarchive, which
    Windows' own tar.exe is built on): deflated, each entry's CRC and packed
    size in a data descriptor after its data."""
    with tempfile.TemporaryDirectory() as folder:
        root = os.path.join(folder, top)
        os.makedirs(os.path.join(root, "setup"))
        os.makedirs(os.path.join(root, "notes"))
        for name, text in [("setup/setup.ps1", "# setup of %s\n" % version), ("VERSION", version + "\n"),
                           ("notes/new in %s \u00e9t\u00e9.txt" % version, "new\n")]:
            with open(os.path.join(root, name), "w", encoding="utf-8", newline="\n") as f:
                f.write(text)
        shutil.copy(LAUNCHER_EXE, os.path.join(root, "ZarvelBrimletLauncher.exe"))
        env = dict(os.environ, LC_ALL="C.UTF-8")
        command = ["bsdtar", "--format", "zip", "-cf", "-", "-C", folder, top]
        if to_pipe:
            return subprocess.run(command, env=env, check=True, capture_output=True, timeout=60).stdout
        path = os.path.join(folder, "package.zip")
        subprocess.run(["bsdtar", "-a", "-cf", path, "-C", folder, top], env=env, check=True, timeout=60)
        with open(path, "rb") as f:
            return f.read()


def with_entry_before_first(package, name="ZarvelBrimlet-v1.5.0/evil.exe", data=b"MZ"):
    """`package` with a whole local entry put before its first one, listed
    nowhere: the directory's offsets moved past it (7-Zip and bsdtar from a
    pipe unpack it)."""
    hidden = struct.pack("<IHHHHHIIIHH", 0x04034b50, 20, 0, 0, 0, 0, zlib.crc32(data), len(data), len(data),
                         len(name.encode()), 0) + name.encode() + data
    end = package.rfind(b"PK\x05\x06")
    entries, size, offset = struct.unpack("<HII", package[end + 10:end + 20])
    directory = bytearray(package[offset:offset + size])
    at = 0
    for _ in range(entries):
        local, = struct.unpack("<I", directory[at + 42:at + 46])
        directory[at + 42:at + 46] = struct.pack("<I", local + len(hidden))
        name_length, extra_length, comment_length = struct.unpack("<HHH", directory[at + 28:at + 34])
        at += 46 + name_length + extra_length + comment_length
    end_record = bytearray(package[end:])
    end_record[16:20] = struct.pack("<I", offset + len(hidden))
    return hidden + package[:offset] + bytes(directory) + bytes(end_record)


def release_document(tag, assets, body="## What's new\r\n- **Faster** builds"):
    """Pretty-printed like the host's answer; assets: (name, url, size, digest or None)."""
    def asset(i, name, url, size, digest):
        return {"url": "https://api.example/assets/%d" % i, "id": i, "name": name, "label": "",
                "uploader": {"login": "tarnwick", "id": 7, "type": "User"},
                "content_type": "application/zip", "state": "uploaded", "size": size, "digest": digest,
                "download_count": 3, "browser_download_url": url}
    document = {"url": "https://api.example/releases/9", "tag_name": tag, "name": "Release " + tag,
                "assets": [asset(i, *a) for i, a in enumerate(assets)], "body": body}
    return json.dumps(document, indent=2).encode()


def sha256_digest(data):
    return "sha256:" + hashlib.sha256(data).hexdigest()


class Route:
    """What one path answers. kind: normal, short (Content-Length larger than
    the body), no_length (close-delimited), slow, hang, redirect, drip (one
    byte every `chunk_delay` seconds), stall (the first chunk, then nothing)."""

    def __init__(self, body=b"", status=200, kind="normal", location=None, chunk_delay=0.0):
        self.body, self.status, self.kind, self.location, self.chunk_delay = body, status, kind, location, chunk_delay


class ReleaseServer:
    """Serves `routes` (path -> Route) over TLS on localhost, or plain HTTP
    with tls=False; records every request path. Stopped by stop()."""

    def __init__(self, certificate=None, key=None, tls=True, tls_versions=None):
        self.routes = {}
        self.requests = []
        self.bytes_sent = {}
        self.stopping = threading.Event()
        server = self

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def log_message(self, *args):
                pass

            def do_GET(self):
                server.requests.append(self.path)
                route = server.routes.get(self.path)
                if route is None:
                    route = Route(b"Not Found", 404)
                if route.kind == "hang":
                    server.stopping.wait(60)
                    return
                if route.kind == "redirect":
                    self.send_response(302)
                    self.send_header("Location", route.location)
                    self.send_header("Content-Length", "0")
                    self.end_headers()
                    return
                self.send_response(route.status)
                if route.kind == "no_length":
                    self.send_header("Connection", "close")
                    self.close_connection = True
                elif route.kind == "short":
                    self.send_header("Content-Length", str(len(route.body) + 100))
                    self.send_header("Connection", "close")
                    self.close_connection = True
                else:
                    self.send_header("Content-Length", str(len(route.body)))
                self.end_headers()
                step = 1 if route.kind == "drip" else 65536
                try:
                    for at in range(0, len(route.body), step):
                        if server.stopping.is_set():
                            return
                        self.wfile.write(route.body[at:at + step])
                        self.wfile.flush()
                        server.bytes_sent[self.path] = at + len(route.body[at:at + step])
                        if route.kind == "stall":
                            server.stopping.wait(90)  # the connection stays open, silent
                            return
                        if route.chunk_delay:
                            if server.stopping.wait(route.chunk_delay):
                                return
                except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
                    pass  # the client went away (Cancel)

        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.port = self.httpd.server_address[1]
        # "localhost" may name ::1 first (Debian unstable's /etc/hosts does):
        # the same port on the IPv6 loopback too, where there is one.
        self.servers = [self.httpd]

        class Ipv6Server(http.server.ThreadingHTTPServer):
            address_family = socket.AF_INET6
        try:
            self.servers.append(Ipv6Server(("::1", self.port), Handler))
        except OSError:
            pass
        context = None
        if tls:
            context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
            context.load_cert_chain(certificate, key)
            if tls_versions:
                context.minimum_version, context.maximum_version = tls_versions
        for one in self.servers:
            one.daemon_threads = True
            if context:
                one.socket = context.wrap_socket(one.socket, server_side=True)
            threading.Thread(target=one.serve_forever, daemon=True).start()
        self.scheme = "https" if tls else "http"

    def url(self, path):
        return "%s://localhost:%d%s" % (self.scheme, self.port, path)

    @property
    def host(self):
        return "localhost:%d" % self.port

    def reset(self):
        self.routes, self.requests, self.bytes_sent = {}, [], {}

    def stop(self):
        self.stopping.set()
        for one in self.servers:
            one.shutdown()
            one.server_close()


class TrustedServers:
    """The HTTPS server with its CA trusted in the prefix, and a plain HTTP
    one; for a test module's setUpModule/tearDownModule."""

    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix="zb_tls_")
        self.ca_der, self.certificate, self.key = make_certificates(self.folder)
        trust_ca(self.ca_der)
        self.https = ReleaseServer(self.certificate, self.key)
        self.http = ReleaseServer(tls=False)

    def reset(self):
        self.https.reset()
        self.http.reset()

    def close(self):
        self.https.stop()
        self.http.stop()
        trust_ca(self.ca_der, remove=True)
        shutil.rmtree(self.folder, ignore_errors=True)
