// The disc header rule and its one read per pick.
#include <gtest/gtest.h>

#include "test_folder.h"

#include <filesystem>
#include <fstream>

#include "core/disc_check.h"
#include "core/launcher_state.h"
#include "core/platform.h"

namespace {

// Builds 32-byte disc headers in memory and checks the verdict on them, where an empty string
// means the disc is accepted. The first test hands bytes straight to disc_header_problem; the
// second writes files and goes through choose_disc_image, which leaves its result in the global
// g_state.
std::string header(const std::string& id, uint32_t magic) {
    // Zeros fill up to 0x1C, 22 of them after a six-character ID. An ID over 28 bytes would wrap
    // the subtraction.
    std::string bytes = id + std::string(0x1C - id.size(), '\0');
    bytes += (char)(magic >> 24);
    bytes += (char)(magic >> 16);
    bytes += (char)(magic >> 8);
    bytes += (char)magic;
    return bytes;
}

const std::string not_gamecube =
    "Not a GameCube disc image (compressed images such as .rvz or .ciso must be converted to .iso first)";

}  // namespace

TEST(DiscHeader, IdAndMagic) {
    struct Case {
        const char* what;
        std::string bytes;
        std::string problem;
    };
    // The split literal "\xFF" "CD" keeps C and D out of the hex escape. The 31-byte case loses
    // just the last byte of the magic.
    const Case cases[] = {
        {"this game", header("K4WM2T", 0xC2339F3D), ""},
        {"this game, more bytes after", header("K4WM2T", 0xC2339F3D) + std::string(100, 'x'), ""},
        {"another game", header("GALE01", 0xC2339F3D), "This disc is GALE01, not Zarvel Brimlet (USA) K4WM2T"},
        {"an unprintable ID", header(std::string("AB\x01\xFF" "CD", 6), 0xC2339F3D),
         "This disc is AB??CD, not Zarvel Brimlet (USA) K4WM2T"},
        {"a Wii disc's magic at 0x18, none at 0x1C", header("K4WM2T", 0), not_gamecube},
        {"the magic little-endian", header("K4WM2T", 0x3D9F33C2), not_gamecube},
        {"an RVZ file", "RVZ\x01" + std::string(60, '\0'), not_gamecube},
        {"31 bytes", header("K4WM2T", 0xC2339F3D).substr(0, 31), not_gamecube},
        {"empty", "", not_gamecube},
    };
    for (const Case& c : cases)
        EXPECT_EQ(disc_header_problem(c.bytes), c.problem) << c.what;
}

TEST(DiscHeader, ThePickedFileIsCheckedAndAnUnreadableOneIsToldApart) {
    std::filesystem::path folder = fresh_test_folder("zb disc");
    std::filesystem::create_directories(folder);
    struct Case {
        const char* name;
        std::string bytes;
        bool exists;
        std::string problem;
    };
    const Case cases[] = {
        {"My Disc.iso", header("K4WM2T", 0xC2339F3D) + std::string(4096, 'd'), true, ""},
        {"other game.iso", header("GALE01", 0xC2339F3D), true, "This disc is GALE01, not Zarvel Brimlet (USA) K4WM2T"},
        {"tiny.iso", "K4WM", true, not_gamecube},
        {"gone.iso", "", false, disc_unreadable},
    };
    for (const Case& c : cases) {
        std::filesystem::path path = folder / c.name;
        // The temporary stream closes at the end of this statement, so the bytes are on file
        // before the pick reads them.
        if (c.exists)
            std::ofstream(path, std::ios::binary) << c.bytes;
        choose_disc_image(path.wstring());
        // The path is kept even when the disc is refused.
        EXPECT_EQ(g_state.disc_image_path, path.wstring()) << c.name;
        EXPECT_EQ(g_state.disc_problem, c.problem) << c.name;
    }
    // g_state outlives this test, so a path into the deleted folder must not stay behind.
    g_state.disc_image_path.clear();
    g_state.disc_problem.clear();
    std::filesystem::remove_all(folder);
}
