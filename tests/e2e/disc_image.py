"""Small GameCube disc images for the end-to-end tests and the demo folder:
a boot header, an apploader, a boot program and a file table with a few
files, laid out as on a real disc (the same layout as the native tests'
tests/helpers/disc_fixture.h). Run as a program it writes one:
    python3 disc_image.py OUT [GAME_ID]
"""
import hashlib
import os
import struct
import sys

FULL_DISC_SIZE = 1459978240
GAMECUBE_MAGIC = 0xC2339F3D

FILES = [
    ("opening.bnr", b"b" * 96),
    ("stage/field.arc", b"f" * 3000),
    ("stage/\u00e9t\u00e9.arc", b"e" * 1500),
    ("sound.pak", b"s" * 2048),
]


def gamecube_image(game_id=b"K4WM2T", revision=0, files=FILES):
    """The image's bytes up to the end of its last file, and each file's (offset, size)."""
    dol_at, fst_at = 0x2480, 0x2600
    image = bytearray(fst_at)
    image[0:6] = game_id[:6]
    image[7] = revision
    struct.pack_into(">I", image, 0x1C, GAMECUBE_MAGIC)
    image[0x20:0x2E] = b"Zarvel Brimlet"
    struct.pack_into(">II", image, 0x420, dol_at, fst_at)
    image[0x2440:0x244A] = b"2004/01/01"
    struct.pack_into(">I", image, 0x2454, 0x20)
    struct.pack_into(">I", image, dol_at, 0x100)
    struct.pack_into(">I", image, dol_at + 0x90, 0x40)

    folders = []
    for path, _ in files:
        if "/" in path and (not folders or folders[-1] != path.split("/")[0]):
            folders.append(path.split("/")[0])
    count = 1 + len(files) + len(folders)
    names_size = 1 + sum(len(p.split("/")[-1].encode()) + 1 for p, _ in files) + sum(len(f.encode()) + 1 for f in folders)
    fst_size = count * 12 + names_size
    struct.pack_into(">II", image, 0x428, fst_size, fst_size)
    data_at = (fst_at + fst_size + 0x7FFF) & ~0x7FFF

    entries, names, places = [], bytearray(), []

    def entry(folder, name, a, b):
        # A folder's first byte is 1; the name's offset takes the other three.
        entries.append(struct.pack(">III", (1 if folder else 0) << 24 | len(names), a, b))
        names.extend(name.encode() + b"\0")

    entry(True, "", 0, count)
    open_folder, index = "", 1
    for i, (path, data) in enumerate(files):
        folder = path.split("/")[0] if "/" in path else ""
        if folder and folder != open_folder:
            end = index + 1 + sum(1 for p, _ in files[i:] if p.startswith(folder + "/"))
            entry(True, folder, 0, end)
            open_folder = folder
            index += 1
        entry(False, path.split("/")[-1], data_at, len(data))
        places.append((data_at, len(data)))
        data_at = (data_at + len(data) + 0x7FF) & ~0x7FF
        index += 1
    image.extend(b"".join(entries) + bytes(names))
    for (offset, _), (_, data) in zip(places, files):
        image.extend(b"\0" * (offset - len(image)))
        image.extend(data)
    return bytes(image), places


def write_image(path, data, padded_to=0):
    """Writes the bytes, then makes the file `padded_to` long (a sparse tail of zeros)."""
    os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)
        if padded_to > len(data):
            f.truncate(padded_to)


def good_dumps_list(data, disc_size=FULL_DISC_SIZE, game_id="K4WM2T", revision=0):
    """A launcher\\discs.txt for the image padded to `disc_size`: the whole dump and its files."""
    whole = hashlib.sha1(data)
    zeros = b"\0" * (1 << 20)
    left = disc_size - len(data)
    while left > 0:
        whole.update(zeros[:min(left, len(zeros))])
        left -= min(left, len(zeros))
    lines = ["# good dumps", "disc %s %d %d %s Zarvel Brimlet (USA)" % (game_id, revision, disc_size, whole.hexdigest())]
    for path, content in FILES[1:]:
        lines.append("file %s %d %d %s %s" % (game_id, revision, len(content), hashlib.sha1(content).hexdigest(), path))
    return "\n".join(lines) + "\n"


if __name__ == "__main__":
    game = (sys.argv[2] if len(sys.argv) > 2 else "K4WM2T").encode()
    write_image(sys.argv[1], gamecube_image(game)[0])
