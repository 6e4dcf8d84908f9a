"""Screenshots of the pages of the real launcher, checked at a few pixels:
the sidebar, the accent bar beside the current entry, the banner (gradient
or picture), the footer divider."""
import struct
import time
import unittest
import zlib

from harness import PortTestCase, VisibleLauncher, find_colour_boxes, install_built_game, pixel, picture_size

SIDEBAR = (14, 17, 27, 255)
ACCENT_BAR = (242, 190, 60, 255)
DIVIDER = (48, 56, 82, 255)
GRADIENT_TOP_RIGHT = (40, 120, 220)


def grey_png(width, height):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    rows = b"".join(b"\0" + b"\x20" * width for _ in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 0, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def close(actual, expected, tolerance=10):
    return all(abs(a - e) <= tolerance for a, e in zip(actual, expected))


class PageShots(PortTestCase):
    def check_shell(self, picture, entry_index):
        width, height = picture_size(picture)
        self.assertEqual(pixel(picture, 100, height - 200), SIDEBAR)
        # The accent bar sits at the left of the current entry (entries from y 130, 40 high).
        self.assertEqual(pixel(picture, 1, 130 + 40 * entry_index + 20), ACCENT_BAR)
        for other in range(0, 2):
            if other != entry_index:
                self.assertNotEqual(pixel(picture, 1, 130 + 40 * other + 20), ACCENT_BAR)
        self.assertEqual(pixel(picture, 600, height - 64), DIVIDER)
        self.assertEqual(pixel(picture, 2, height - 64), DIVIDER)
        # The line under the banner.
        self.assertEqual(pixel(picture, width - 50, 260), ACCENT_BAR)
        return width, height

    def test_every_page_of_the_pc_launcher(self):
        for page in range(0, 6):
            with self.subTest(page=page):
                picture = self.shot("page%d.png" % page, {"ZB_LAUNCHER_PAGE": str(page)})
                width, _ = self.check_shell(picture, page)
                self.assertTrue(close(pixel(picture, width - 3, 2), GRADIENT_TOP_RIGHT), pixel(picture, width - 3, 2))

    def test_installer_modes_pages_0_and_5(self):
        for mode in ("switch", "android"):
            for page, entry in ((0, 0), (5, 1)):
                with self.subTest(mode=mode, page=page):
                    picture = self.shot("%s%d.png" % (mode, page),
                                        {"ZB_INSTALLER": mode, "ZB_LAUNCHER_PAGE": str(page)})
                    self.check_shell(picture, entry)
                    # Only two entries: nothing is drawn where a third would be.
                    self.assertEqual(pixel(picture, 100, 130 + 40 * 2 + 20), SIDEBAR)


class BannerPicture(PortTestCase):
    port_options = {"banner": True}

    def test_picture_replaces_the_gradient(self):
        picture = self.shot("banner.png")
        width, _ = picture_size(picture)
        # The demo banner is dark blue at its top right, far from the gradient's bright blue.
        self.assertFalse(close(pixel(picture, width - 3, 2), GRADIENT_TOP_RIGHT))

    def test_a_picture_too_wide_for_a_texture_gives_the_gradient(self):
        # ImageMagick stops at 16384 pixels; WIC reads a PNG under the .jpg name as well.
        with open(self.port.path("launcher/banner.jpg"), "wb") as f:
            f.write(grey_png(16385, 40))
        picture = self.shot("huge-banner.png")
        width, _ = picture_size(picture)
        self.assertTrue(close(pixel(picture, width - 3, 2), GRADIENT_TOP_RIGHT))


class ModeFromTheFileName(unittest.TestCase):
    """The mode comes from the exe's name (any case), or ZB_INSTALLER in its place."""

    def entries(self, exe_name, env=None):
        from harness import Port, run_launcher
        port = Port(exe_name=exe_name)
        self.addCleanup(port.remove)
        run_env = {"ZB_LAUNCHER_SHOT": "mode.png"}
        run_env.update(env or {})
        self.assertEqual(run_launcher(port, run_env), 0, port.wine_log())
        picture = port.path("mode.png")
        # An entry is drawn where the label's text is not sidebar colour somewhere in its row.
        count = 0
        for index in range(7):
            y = 130 + 40 * index + 20
            if any(pixel(picture, x, y) != SIDEBAR for x in range(28, 60, 2)):
                count += 1
        return count

    def test_names_and_override(self):
        self.assertEqual(self.entries("ZarvelBrimlet-ANDROID.exe"), 2)
        self.assertEqual(self.entries("ZarvelBrimlet-Switch-Setup.exe"), 2)
        self.assertEqual(self.entries("ZarvelBrimlet-Switch-Setup.exe", {"ZB_INSTALLER": "pc"}), 6)
        self.assertEqual(self.entries("Launcher.exe", {"ZB_INSTALLER": "android"}), 2)


if __name__ == "__main__":
    unittest.main()


BUTTON = (38, 46, 71)  # an ordinary button's (and a box's) fill


class PagesAtASteamDecksSizeAndTheSmallest(PortTestCase):
    """Every page at 1280 x 800 and at the smallest window (900 x 620),
    reached with Ctrl+Tab: no button or box outside the window, none across
    the sidebar's edge or the footer's line; the pictures are kept to look at."""

    def test_every_page_fits_at_1280x800_and_900x620(self):
        install_built_game(self.port)
        launcher = VisibleLauncher(self.port, {})
        self.addCleanup(launcher.kill)
        launcher.click(700, 40)  # the banner: the window takes the keyboard, nothing is pressed
        for width, height in ((1280, 800), (900, 620)):
            launcher.resize_client(width, height)
            for page in range(6):
                with self.subTest(size="%dx%d" % (width, height), page=page):
                    time.sleep(0.5)  # a frame or two at the new page
                    picture = self.keep(launcher, "fit-%dx%d-page%d.png" % (width, height, page))
                    self.assertEqual(pixel(picture, 1, 130 + 40 * page + 20), ACCENT_BAR, "Ctrl+Tab did not lead here")
                    for left, top, right, bottom in find_colour_boxes(picture, BUTTON, (0, 0, width, height),
                                                                      min_run=8):
                        box = (left, top, right, bottom)
                        self.assertTrue(right < width and bottom < height, box)
                        self.assertFalse(top < height - 64 < bottom, "across the footer's line: %s" % (box,))
                        self.assertFalse(left < 220 < right, "across the sidebar's edge: %s" % (box,))
                launcher.key("ctrl+Tab")  # after About: Play again
