"""The launcher's crash reports in a port folder, made readable for a failing
test: each report's text, where in the launcher's code the fault was,
found in the link map the build leaves beside the exe (the exe itself is
stripped), and the return addresses on the faulting thread's stack from the
minidump beside the report."""
import bisect
import glob
import os
import re
import subprocess

import minidump

_MAP_ENTRY = re.compile(r"^\s*(\S+)?\s*0x([0-9a-f]{16})\s+(?:0x[0-9a-f]+\s+)?(\S.*)$")
_places_of = {}


def places(map_path):
    """Sorted (address, label) of every code section and symbol of the map."""
    if map_path not in _places_of:
        found = []
        pending = None
        with open(map_path, errors="replace") as f:
            for line in f:
                # A long section name stands alone; its address comes on the next line.
                lone = re.match(r"^ (\.text\S*)\s*$", line)
                if lone:
                    pending = lone.group(1)
                    continue
                entry = _MAP_ENTRY.match(line)
                if entry:
                    name = entry.group(1) or pending
                    label = entry.group(3).strip()
                    if name and name.startswith(".text"):
                        label = "%s (%s)" % (name, os.path.basename(label))
                    found.append((int(entry.group(2), 16), label))
                pending = None
        found.sort()
        _places_of[map_path] = found
    return _places_of[map_path]


def demangled(text):
    try:
        return subprocess.run(["c++filt"], input=text, capture_output=True, text=True, timeout=20).stdout.strip()
    except (OSError, subprocess.SubprocessError):
        return text


def where(map_path, image_base, offset):
    entries = places(map_path)
    index = bisect.bisect_right(entries, (image_base + offset, "\uffff")) - 1
    if index < 0:
        return "before the launcher's code"
    address, label = entries[index]
    return "%s + 0x%x" % (demangled(label), image_base + offset - address)


def image_base(exe):
    try:
        out = subprocess.run(["x86_64-w64-mingw32-objdump", "-p", exe], capture_output=True, text=True,
                             timeout=60).stdout
        return int(re.search(r"ImageBase\s+([0-9a-f]+)", out).group(1), 16)
    except (OSError, subprocess.SubprocessError, AttributeError):
        return 0x140000000


def describe(port_root, exe):
    """Every crash report of the port folder, with the place in the code."""
    texts = []
    map_path = os.path.splitext(exe)[0] + ".map"
    for report in sorted(glob.glob(os.path.join(port_root, "support", "crash-*.txt"))):
        with open(report, errors="replace") as f:
            text = f.read().replace("\r\n", "\n")
        module = re.search(r"Module: (\S+) \+ 0x([0-9A-Fa-f]+)", text)
        if module and module.group(1).lower() == os.path.basename(exe).lower() and os.path.exists(map_path):
            text += "In the code: %s\n" % where(map_path, image_base(exe), int(module.group(2), 16))
        if os.path.exists(map_path):
            base = image_base(exe)  # once: it runs objdump
            name_in_exe = lambda offset: where(map_path, base, offset)  # noqa: E731
        else:
            name_in_exe = lambda offset: "+ 0x%x" % offset  # noqa: E731
        text += "".join(line + "\n" for line in minidump.describe(
            os.path.splitext(report)[0] + ".dmp", os.path.basename(exe), name_in_exe))
        texts.append("%s:\n%s" % (os.path.basename(report), text))
    return "\n".join(texts)
