"""What a killed pass may leave in the kept Wine prefix, undone before a pass
starts: the 144 DPI setting, the SD card tests' drives and the update tests'
trusted CA. Prints one line of what it found."""
import os
import subprocess

from harness import BUILD_WIN, restart_wine
from release_server import SYSTEM_CA_FILE, TEST_CA_NAME

DESKTOP_KEY = r"HKCU\Control Panel\Desktop"
DRIVES_KEY = r"HKLM\Software\Wine\Drives"
TRUST_TOOL = os.path.join(BUILD_WIN, "tools", "trust_test_ca.exe")


def wine(*args):
    return subprocess.run(["wine"] + list(args), capture_output=True, text=True, errors="replace",
                          stdin=subprocess.DEVNULL, timeout=120)


def reset_dpi():
    query = wine("reg", "query", DESKTOP_KEY, "/v", "LogPixels").stdout
    # "    LogPixels    REG_DWORD    0x90"
    values = [line.split()[-1] for line in query.splitlines() if "LogPixels" in line]
    if not values or int(values[0], 16) == 96:
        return []
    wine("reg", "add", DESKTOP_KEY, "/v", "LogPixels", "/t", "REG_DWORD", "/d", "96", "/f")
    return ["DPI %d set back to 96" % int(values[0], 16)]


def reset_drives(prefix):
    removed = []
    devices = os.path.join(prefix, "dosdevices")
    for name in sorted(os.listdir(devices)):
        link = os.path.join(devices, name)
        if len(name) == 2 and name[1] == ":" and os.path.islink(link) and "/zb_drives_" in os.readlink(link):
            os.remove(link)
            removed.append(name.upper())
    # Drive types whose drive is gone (the tests' own, or left by them).
    query = wine("reg", "query", DRIVES_KEY).stdout
    for line in query.splitlines():
        parts = line.split()
        if parts and len(parts[0]) == 2 and parts[0][1] == ":" and \
                not os.path.lexists(os.path.join(devices, parts[0].lower())):
            wine("reg", "delete", DRIVES_KEY, "/v", parts[0], "/f")
            removed.append(parts[0].upper())
    return ["test drives removed: " + " ".join(sorted(set(removed)))] if removed else []


def reset_test_ca():
    found = []
    if os.environ.get("ZB_TRUST_CA_IN_SYSTEM_STORE") and os.path.exists(SYSTEM_CA_FILE):
        os.remove(SYSTEM_CA_FILE)
        subprocess.run(["update-ca-certificates", "--fresh"], check=True, capture_output=True)
        found.append("the test CA left in the system store removed")
    count = wine(TRUST_TOOL, "--remove-named", TEST_CA_NAME).stdout.strip()
    if count.isdigit() and int(count) > 0:
        found.append("%s test CA removed from the prefix's Root store" % count)
    return found


def reset_prefix():
    prefix = os.environ.get("WINEPREFIX")
    if not prefix or not os.path.isdir(os.path.join(prefix, "dosdevices")):
        return
    changed = reset_dpi() + reset_drives(prefix)
    if changed:
        restart_wine()
    changed += reset_test_ca()
    print("Wine prefix: " + ("; ".join(changed) if changed else "nothing left by an earlier pass"))
