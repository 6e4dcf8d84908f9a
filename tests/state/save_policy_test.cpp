#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/paths.h"
#include "config/settings_file.h"
#include "state/folder_status.h"
#include "state/launcher_state.h"
#include "state/save_policy.h"
#include "tests/helpers/test_folder.h"

TEST(SavePolicy, AutoSaveOnlyWhenDirtyAndMoreThanHalfASecondPassed) {
    EXPECT_FALSE(auto_save_due(false, 10.0, 0.0));
    EXPECT_TRUE(auto_save_due(true, 10.0, 0.0));
    EXPECT_FALSE(auto_save_due(true, 10.5, 10.0));  // exactly 0.5 s is not more
    EXPECT_TRUE(auto_save_due(true, 10.51, 10.0));
    EXPECT_TRUE(auto_save_due(true, 0.6, 0.0));     // first pass after start
}

namespace {
std::string whole(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
}  // namespace

// The game ended between the frame's status check and its auto-save: the
// settings edited while it ran must not go over what the game wrote before
// the file is read back.
TEST(SavePolicy, AGameThatJustEndedHasItsSettingsReadBackBeforeAnySave) {
    std::filesystem::path root = fresh_test_folder("zb save policy");
    std::filesystem::create_directories(root / "saves");
    std::ofstream(root / "saves" / "settings.ini", std::ios::binary) << "screen=0\nfov=90\n";  // what the game wrote at its end
    std::wstring saved_root = port_folder();
    set_port_folder(root.wstring());
    GameSettings saved_settings = g_state.game_settings;
    g_state.game_settings.screen = 3;  // the edit made while the game ran
    g_state.settings_dirty = true;
    g_state.game_was_running = true;   // the last status check saw it running; now it has ended
    g_state.last_save_time = 0.0;

    auto_save_pass(10.0);
    EXPECT_EQ(whole(root / "saves" / "settings.ini"), "screen=0\nfov=90\n") << "saved before the read-back";
    refresh_status();  // takes the game's end in: the file is read back
    EXPECT_FALSE(g_state.game_was_running);
    EXPECT_EQ(g_state.game_settings.screen, 0);
    auto_save_pass(11.0);
    std::string written = whole(root / "saves" / "settings.ini");
    EXPECT_NE(written.find("screen=0"), std::string::npos) << written;
    EXPECT_NE(written.find("fov=90"), std::string::npos) << written;

    set_port_folder(saved_root);
    g_state.game_settings = saved_settings;
    g_state.settings_dirty = false;
    std::filesystem::remove_all(root);
}
