// The three configuration files on real files under Wine: load, save, the
// save policy, non-ASCII folders and the failure cases.
#include <gtest/gtest.h>

#include "base/paths.h"
#include "base/platform.h"
#include "config/button_map.h"
#include "config/mod_list.h"
#include "config/settings_file.h"
#include "state/launcher_state.h"
#include "state/save_policy.h"
#include "state/saved_files.h"
#include "tests/helpers/temp_folder.h"

namespace {

// A port folder whose own name is not ASCII: every path crosses UTF-16.
struct PortFolder : TempFolder {
    // Moves the inherited path down to a folder inside the temporary one, so that *this / name and
    // the port's own lookups mean the same place. g_state outlives a test, so what an earlier one
    // left in the flags, settings, mods and bindings is put back to the defaults here.
    PortFolder() {
        std::wstring inner = path + L"\\Zarvel \u00e9t\u00e9 \u6587\u5b57";
        create_folder(inner);
        path = inner;
        set_port_folder(inner);
        g_state.settings_dirty = g_state.mods_dirty = g_state.controls_dirty = false;
        g_state.last_save_time = 0;
        g_state.game_settings = GameSettings();
        g_state.mod_list.clear();
        reset_bindings();
    }
    std::string read(const std::wstring& relative) { return read_whole_file(*this / relative); }
    bool write(const std::wstring& relative, const std::string& text) {
        return write_file_replacing(*this / relative, text);
    }
};

// The whole file as save_settings writes it from untouched settings. It is compared byte for byte,
// so a new setting, a changed default or another order of the keys needs a change here too.
const std::string default_settings =
    "screen=0\nshow_fps=0\nglimmerstone_shop=0\nfullscreen=0\nframerate=1\npc_fps=0\nhud_stretch=0\nfov=100\n"
    "pad_background=1\nsharpness=0\n";

}  // namespace

TEST(ConfigFiles, SettingsLoadAndSaveThroughTheSavesFolder) {
    PortFolder port;
    load_settings();  // no file: defaults
    EXPECT_EQ(g_state.game_settings.fov, 100);
    create_folder(port / L"saves");
    // The file has CRLF ends, an unknown key with bytes that are not valid UTF-8, a screen number
    // out of range and no line end after the last line. The load takes screen 2 as 1, and the save
    // below writes the unknown line after the known ones, its bytes unchanged but ended by LF.
    ASSERT_TRUE(port.write(L"saves\\settings.ini", "fov=90\r\nmystery=\xff\xfe\r\nscreen=2"));
    load_settings();
    EXPECT_EQ(g_state.game_settings.fov, 90);
    EXPECT_EQ(g_state.game_settings.screen, 1);
    g_state.game_settings.show_fps = 1;
    g_state.settings_dirty = true;
    EXPECT_TRUE(save_settings());
    EXPECT_FALSE(g_state.settings_dirty);
    std::string expected = default_settings;
    // find gives the first match, which is the screen line at the very start; fullscreen=0 further
    // on contains the same eight characters. The lengths 8, 10 and 7 are those of the texts
    // replaced, not of the new ones: fov=100 becomes the shorter fov=90.
    expected.replace(expected.find("screen=0"), 8, "screen=1");
    expected.replace(expected.find("show_fps=0"), 10, "show_fps=1");
    expected.replace(expected.find("fov=100"), 7, "fov=90");
    EXPECT_EQ(port.read(L"saves\\settings.ini"), expected + "mystery=\xff\xfe\n");
}

TEST(ConfigFiles, SaveCreatesTheMissingFolders) {
    PortFolder port;
    EXPECT_TRUE(save_settings());
    EXPECT_TRUE(save_bindings());
    EXPECT_TRUE(save_mods());
    EXPECT_EQ(port.read(L"saves\\settings.ini"), default_settings);
    EXPECT_EQ(port.read(L"saves\\controls.ini").substr(0, 40), "# Button map for the PC version (saved b");
    EXPECT_TRUE(path_exists(port / L"mods\\mods.ini"));
}

TEST(ConfigFiles, FailedWritesKeepTheOldFileAndTheDirtyFlag) {
    PortFolder port;
    create_folder(port / L"saves");
    ASSERT_TRUE(port.write(L"saves\\settings.ini", "fov=120\n"));
    SetFileAttributesW((port / L"saves\\settings.ini").c_str(), FILE_ATTRIBUTE_READONLY);
    load_settings();
    g_state.game_settings.fov = 85;
    g_state.settings_dirty = true;
    auto_save_pass(1.0);
    EXPECT_TRUE(g_state.settings_dirty);          // the next pass tries again
    // The time of a failed try counts like that of a save, so the retries are spaced too: 1.2 is
    // 0.2 s after it and is skipped, 1.6 is 0.6 s after it and goes through.
    EXPECT_EQ(g_state.last_save_time, 1.0);
    EXPECT_EQ(port.read(L"saves\\settings.ini"), "fov=120\n");
    EXPECT_EQ(g_state.game_settings.fov, 85);     // the edit stays in memory
    SetFileAttributesW((port / L"saves\\settings.ini").c_str(), FILE_ATTRIBUTE_NORMAL);
    auto_save_pass(1.2);                          // too soon
    EXPECT_TRUE(g_state.settings_dirty);
    auto_save_pass(1.6);
    EXPECT_FALSE(g_state.settings_dirty);
    EXPECT_NE(port.read(L"saves\\settings.ini").find("fov=85\n"), std::string::npos);
}

TEST(ConfigFiles, SavesPathThatIsAFile) {
    PortFolder port;
    ASSERT_TRUE(port.write(L"saves", "not a folder"));
    g_state.controls_dirty = true;
    EXPECT_FALSE(save_bindings());
    EXPECT_TRUE(g_state.controls_dirty);
    EXPECT_EQ(port.read(L"saves"), "not a folder");
}

TEST(ConfigFiles, NothingIsWrittenWithoutAnEdit) {
    PortFolder port;
    create_folder(port / L"mods");
    // A mod folder that no mods.ini lists is taken into the list without setting the dirty flag;
    // otherwise the two saving calls below would write a mods.ini nobody asked for.
    create_folder(port / L"mods\\SomeMod");
    load_settings();
    scan_mods();
    load_bindings();
    auto_save_pass(5.0);
    save_dirty_files();
    EXPECT_FALSE(path_exists(port / L"saves"));
    EXPECT_FALSE(path_exists(port / L"mods\\mods.ini"));
    ASSERT_EQ(g_state.mod_list.size(), 1u);
}

TEST(ConfigFiles, SettingsWaitWhileTheGameRunsOthersDoNot) {
    PortFolder port;
    g_state.game_settings.fov = 95;
    g_state.settings_dirty = g_state.mods_dirty = g_state.controls_dirty = true;
    g_state.game_process.handle = GetCurrentProcess();  // counts as running
    g_state.game_process.finished = false;
    auto_save_pass(10.0);
    EXPECT_TRUE(g_state.settings_dirty);
    EXPECT_FALSE(g_state.mods_dirty);
    EXPECT_FALSE(g_state.controls_dirty);
    EXPECT_FALSE(path_exists(port / L"saves\\settings.ini"));
    EXPECT_TRUE(path_exists(port / L"saves\\controls.ini"));
    // Before a game start and at exit the settings are written regardless.
    save_dirty_files();
    EXPECT_FALSE(g_state.settings_dirty);
    EXPECT_NE(port.read(L"saves\\settings.ini").find("fov=95\n"), std::string::npos);
    // The fixture's constructor does not reset the game process, so a handle left here would go on
    // holding back the settings in later tests.
    g_state.game_process.handle = nullptr;
    g_state.game_process.finished = true;
}

TEST(ConfigFiles, ModsFromTheFolderListingWithNonAsciiNames) {
    PortFolder port;
    const std::wstring cafe = L"Caf\u00e9 \u6587";
    create_folder(port / L"mods");
    for (const std::wstring& name : {std::wstring(L"Alpha"), cafe, std::wstring(L".git")})
        create_folder(port / (L"mods\\" + name));
    ASSERT_TRUE(port.write(L"mods\\" + cafe + L"\\mod.ini", "author=x\r\nname=Caf\xc3\xa9 Title\r\n"));
    ASSERT_TRUE(port.write(L"mods\\NotAFolder", "x"));
    // The mods in mods.ini come first, in its order, then the folders it does not list. The "#"
    // line gives a disabled mod at index 0; Gone has no folder and ..\saves leads out of mods, so
    // both drop out; Alpha follows, enabled. .git and the plain file NotAFolder are not taken as
    // mods either.
    ASSERT_TRUE(port.write(L"mods\\mods.ini", "# Caf\xc3\xa9 \xe6\x96\x87\nGone\n..\\saves\n"));
    scan_mods();
    ASSERT_EQ(g_state.mod_list.size(), 2u);
    EXPECT_EQ(g_state.mod_list[0].folder, "Caf\xc3\xa9 \xe6\x96\x87");
    EXPECT_EQ(g_state.mod_list[0].title, "Caf\xc3\xa9 Title");
    EXPECT_FALSE(g_state.mod_list[0].enabled);
    EXPECT_EQ(g_state.mod_list[1].folder, "Alpha");
    EXPECT_TRUE(g_state.mod_list[1].enabled);
    g_state.mods_dirty = true;
    EXPECT_TRUE(save_mods());
    std::string text = port.read(L"mods\\mods.ini");
    // A disabled mod keeps its place in the file as a "# " line. Were it left out, the next scan
    // would take its folder for a new one and enable it, as happened to Alpha.
    EXPECT_NE(text.find("\n# Caf\xc3\xa9 \xe6\x96\x87\nAlpha\n"), std::string::npos);
    EXPECT_EQ(text.find("Gone"), std::string::npos);
}

TEST(ConfigFiles, BindingsLoadOverTheDefaults) {
    PortFolder port;
    create_folder(port / L"saves");
    // Index 0 is key.A and index 4 is pad.Z. A line replaces its own binding and no other, so
    // index 1 stays at its default K.
    ASSERT_TRUE(port.write(L"saves\\controls.ini", "key.A=Space\r\npad.Z=none\r\npad.C_UP=a\r\n"));
    load_bindings();
    EXPECT_EQ(g_state.key_bindings[0], "Space");
    EXPECT_EQ(g_state.key_bindings[1], "K");
    EXPECT_EQ(g_state.pad_bindings[4], "none");
    EXPECT_EQ(g_state.pad_bindings[16], "");
}

TEST(ConfigFiles, HugeAndBinaryFilesLoad) {
    PortFolder port;
    create_folder(port / L"saves");
    std::string huge;
    huge.reserve(30u << 20);
    // Half a million lines of 62 bytes stand before the one that counts, so a reader that stopped
    // at some smaller size would miss fov=111.
    while (huge.size() < (30u << 20))
        huge += "padding_key_with_some_length=and a value of a reasonable size\n";
    huge += "fov=111\n";
    ASSERT_TRUE(port.write(L"saves\\settings.ini", huge));
    load_settings();
    EXPECT_EQ(g_state.game_settings.fov, 111);
    std::string binary;
    // 7919 is odd, so each run of 256 steps gives every byte value once, zero bytes and line ends
    // among them. The largest product, 69,999 * 7919, is about 554 million and fits an int.
    for (int i = 0; i < 70000; ++i)
        binary += (char)((i * 7919) % 256);
    ASSERT_TRUE(port.write(L"saves\\controls.ini", binary));
    load_bindings();  // nothing matches; the defaults stay
    EXPECT_EQ(g_state.key_bindings[0], "J");
}

// The save writes a new file and renames it over the old one, so the file
// is another one afterwards (its volume and file index differ); a writer in
// place keeps the identity. (A reader holding the file open would keep the
// old bytes on Windows; Wine refuses the rename then, and the save is tried
// again at the next pass, as when the file is read-only.)
TEST(ConfigFiles, TheSaveReplacesTheFileInsteadOfWritingIntoIt) {
    PortFolder port;
    create_folder(port / L"saves");
    ASSERT_TRUE(port.write(L"saves\\settings.ini", "fov=120\n"));
    std::string identity_before, identity_after;
    ASSERT_TRUE(file_identity(port / L"saves\\settings.ini", &identity_before));
    load_settings();
    g_state.game_settings.fov = 85;
    g_state.settings_dirty = true;
    EXPECT_TRUE(save_settings());
    ASSERT_TRUE(file_identity(port / L"saves\\settings.ini", &identity_after));
    // The new file is made while the old one is still there, so it cannot be given the old one's
    // file index by reuse.
    EXPECT_NE(identity_after, identity_before);
    EXPECT_NE(port.read(L"saves\\settings.ini").find("fov=85\n"), std::string::npos);
}
