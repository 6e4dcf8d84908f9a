// A save that fails half-way (here: the process's file-size limit cuts the
// write short) leaves the old file whole. A writer that wrote the file in
// place would leave its first bytes and lose the rest. POSIX only: the
// Windows build's counterpart is in tests/state/saved_files_win_test.cpp.
#ifndef _WIN32
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <functional>

#include "base/paths.h"
#include "base/platform.h"
#include "config/button_map.h"
#include "config/mod_list.h"
#include "config/settings_file.h"
#include "state/launcher_state.h"
#include "state/saved_files.h"
#include "tests/helpers/test_folder.h"

namespace {

// Writes past `limit` bytes fail with EFBIG (not the default SIGXFSZ) while
// `action` runs; nothing is printed in between, as the limit holds for every
// file the process writes, a redirected output included.
bool with_file_size_limit(rlim_t limit, const std::function<bool()>& action) {
    rlimit before{};
    getrlimit(RLIMIT_FSIZE, &before);
    struct sigaction ignore {}, old_action {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &old_action);
    rlimit limited = before;
    limited.rlim_cur = limit;
    setrlimit(RLIMIT_FSIZE, &limited);
    bool result = action();
    setrlimit(RLIMIT_FSIZE, &before);
    sigaction(SIGXFSZ, &old_action, nullptr);
    return result;
}

}  // namespace

TEST(AtomicSave, AWriteCutShortLeavesTheOldFileWhole) {
    struct Case {
        const wchar_t* file;
        std::function<void()> edit;
        std::function<bool()> save;
        bool* dirty;
    };
    const Case cases[] = {
        {L"saves\\settings.ini", [] { g_state.game_settings.fov = 85; }, save_settings, &g_state.settings_dirty},
        {L"saves\\controls.ini", [] { reset_bindings(); }, save_bindings, &g_state.controls_dirty},
        {L"mods\\mods.ini",
         [] { g_state.mod_list = {{"Fast \xc3\xa9t\xc3\xa9 text", "Fast", true}, {"Wider camera", "Wider", false}}; }, save_mods,
         &g_state.mods_dirty},
    };
    std::filesystem::path root = fresh_test_folder("atomic save \xc3\xa9");
    set_port_folder(utf8_to_utf16(root.string()));
    create_folder(root_path(L"saves"));
    create_folder(root_path(L"mods"));
    const std::string old_text = "# the player's own file, kept whole\nfov=120\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(utf16_to_utf8(c.file));
        ASSERT_TRUE(write_file_replacing(root_path(c.file), old_text));
        c.edit();
        *c.dirty = true;
        bool saved = with_file_size_limit(16, c.save);
        EXPECT_FALSE(saved);
        EXPECT_TRUE(*c.dirty);  // tried again at the next pass
        EXPECT_EQ(read_whole_file(root_path(c.file)), old_text);
        for (const char* folder : {"saves", "mods"})
            for (auto& entry : std::filesystem::directory_iterator(root / folder))
                EXPECT_EQ(entry.path().extension(), ".ini") << "a half-written file was left: " << entry.path();
        // Without the limit the same save goes through whole.
        EXPECT_TRUE(c.save());
        EXPECT_FALSE(*c.dirty);
        EXPECT_NE(read_whole_file(root_path(c.file)), old_text);
    }
    g_state.game_settings = GameSettings();
    g_state.mod_list.clear();
    std::filesystem::remove_all(root);
}

#endif  // _WIN32

