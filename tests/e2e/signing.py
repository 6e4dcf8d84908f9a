"""Release keys and signatures made by the real minisign tool for this run:
no private key lives in the repository."""
import os
import subprocess
import tempfile


class ReleaseKey:
    """A minisign key pair in a folder of its own, with no password."""

    def __init__(self, name):
        self.folder = tempfile.mkdtemp(prefix="zb_key_%s_" % name)
        self.public_file = os.path.join(self.folder, "release.pub")
        self.secret_file = os.path.join(self.folder, "release.key")
        subprocess.run(["minisign", "-G", "-W", "-f", "-p", self.public_file, "-s", self.secret_file],
                       check=True, capture_output=True, timeout=60)
        with open(self.public_file) as f:
            lines = f.read().splitlines()
        self.public_line = lines[1]
        # As minisign names it, in 16 digits (0.11 leaves out leading zeros, later ones do not).
        self.key_id = lines[0].split()[-1].upper().rjust(16, "0")

    def sign(self, package, name, comment):
        """The .minisig of `package` (bytes) saved as `name`, with this trusted comment."""
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, name)
            with open(path, "wb") as f:
                f.write(package)
            subprocess.run(["minisign", "-S", "-s", self.secret_file, "-m", path, "-t", comment],
                           check=True, capture_output=True, timeout=60)
            with open(path + ".minisig", "rb") as f:
                return f.read()

    def remove(self):
        import shutil
        shutil.rmtree(self.folder, True)


def keys_file(*keys):
    """launcher\\release_keys.txt holding these keys."""
    return "# The port's release keys (minisign)\n" + "".join(key.public_line + "\n" for key in keys)
