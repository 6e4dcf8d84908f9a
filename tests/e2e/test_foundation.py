"""Start-up, window and the screenshot run of the real launcher exe."""
import os
import struct
import unittest

from harness import LAUNCHER_EXE, PortTestCase, Port, pixel, picture_size, run_launcher, windows_path

CLEAR = (20, 24, 36, 255)


class ScreenshotRun(PortTestCase):
    def test_picture_has_the_window_size_and_opaque_clear_colour(self):
        picture = self.shot()
        width, height = picture_size(picture)
        # 1280 x 820 outer size, minus the frame: the client area.
        self.assertTrue(1000 < width <= 1280 and 600 < height <= 820, (width, height))
        # The window's own background shows in the page margin and the footer.
        for x, y in [(width - 10, 300), (width - 3, height - 3), (width // 2, height - 3)]:
            self.assertEqual(pixel(picture, x, y), CLEAR)
        # A run that edits nothing creates no configuration file.
        self.assertFalse(self.port.exists("saves"))
        self.assertFalse(self.port.exists("mods/mods.ini"))

    def test_absolute_picture_path_outside_the_port_folder(self):
        target = os.path.join(self.port.root, "elsewhere", "x.png")
        os.makedirs(os.path.dirname(target))
        code = run_launcher(self.port, {"ZB_LAUNCHER_SHOT": windows_path(target)})
        self.assertEqual(code, 0)
        width, height = picture_size(target)
        self.assertEqual(pixel(target, width - 3, height - 3), CLEAR)

    def test_unwritable_picture_path_still_ends_the_run(self):
        code = run_launcher(self.port, {"ZB_LAUNCHER_SHOT": "no\\such\\folder\\x.png"})
        self.assertEqual(code, 0)
        self.assertFalse(self.port.exists("no"))


def pe_imports(path):
    """The DLL names of a PE32+ file's import directory."""
    with open(path, "rb") as f:
        data = f.read()
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    sections_count = struct.unpack_from("<H", data, pe + 6)[0]
    optional_size = struct.unpack_from("<H", data, pe + 20)[0]
    optional = pe + 24
    import_rva = struct.unpack_from("<I", data, optional + 120)[0]  # data directory 1 of a PE32+
    sections = [struct.unpack_from("<IIII", data, optional + optional_size + 40 * i + 8)
                for i in range(sections_count)]

    def offset(rva):
        for size, address, raw_size, raw in sections:
            if address <= rva < address + max(size, raw_size):
                return raw + rva - address
        raise ValueError("RVA %x is in no section" % rva)

    names, at = [], offset(import_rva)
    while True:
        name_rva = struct.unpack_from("<I", data, at + 12)[0]
        if name_rva == 0:
            return names
        start = offset(name_rva)
        names.append(data[start:data.index(b"\0", start)].decode("ascii").lower())
        at += 20


# Windows' own DLLs: the exe must run on a bare Windows with nothing installed.
SYSTEM_DLLS = {"advapi32.dll", "bcrypt.dll", "cfgmgr32.dll", "comdlg32.dll", "crypt32.dll", "d3d11.dll",
               "d3dcompiler_47.dll", "dwmapi.dll", "dxgi.dll", "gdi32.dll", "imm32.dll",
               "kernel32.dll", "msvcrt.dll", "ole32.dll", "oleaut32.dll", "setupapi.dll", "shell32.dll",
               "user32.dll", "version.dll", "windowscodecs.dll", "winhttp.dll", "winmm.dll"}


class TheExe(unittest.TestCase):
    def test_imports_only_windows_system_dlls(self):
        # SDL's DirectInput driver makes DirectInput through COM: no import of its own.
        imports = pe_imports(LAUNCHER_EXE)
        self.assertEqual(sorted(set(imports) - SYSTEM_DLLS), [])
        self.assertIn("kernel32.dll", imports)  # the reader read the table

    def test_size_stays_within_five_million_bytes(self):
        self.assertLessEqual(os.path.getsize(LAUNCHER_EXE), 5000000)


class StartUp(PortTestCase):
    def test_old_executable_is_deleted_at_start(self):
        self.port.write("ZarvelBrimletLauncher.exe.old", "left by an update")
        self.shot()
        self.assertFalse(self.port.exists("ZarvelBrimletLauncher.exe.old"))

    def test_root_found_two_levels_up(self):
        # exe in build\launcher, setup\setup.ps1 in the port folder: files are
        # named below the port folder, so a relative picture lands there.
        # Started from the exe's own folder: a launcher that took that folder
        # as the port would put the picture beside itself.
        exe = self.port.path("build/launcher/ZarvelBrimletLauncher.exe")
        os.makedirs(os.path.dirname(exe))
        os.rename(self.port.exe, exe)
        code = run_launcher(self.port, {"ZB_LAUNCHER_SHOT": "up.png"}, exe=exe, cwd=os.path.dirname(exe))
        self.assertEqual(code, 0)
        self.assertTrue(self.port.exists("up.png"))
        self.assertFalse(os.path.exists(self.port.path("build/launcher/up.png")))

    def test_no_setup_script_runs_from_the_exe_folder(self):
        os.remove(self.port.path("setup/setup.ps1"))
        self.shot("here.png")
        self.assertTrue(self.port.exists("here.png"))


if __name__ == "__main__":
    unittest.main()
