// Setup outcomes by mode, the ends of runs seen while minimised, and the SD
// card rules.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "app/frame_duties.h"
#include "process/sd_cards.h"
#include "state/folder_status.h"

TEST(SetupOutcome, ByModeExitCodeAndGame) {
    struct Case {
        LauncherMode mode;
        uint32_t exit_code;
        bool game_built;
        SetupState state;
        std::string text;
        bool stopped = false;
    };
    const std::string pc_fail = "The install failed: see the messages above (setup.log has all of them).";
    const std::string installer_fail = "The build failed: see the messages (setup.log has all of them).";
    const Case cases[] = {
        {Launcher, 0, true, Succeeded, "Installed. Press PLAY."},
        {Launcher, 0, false, Failed, pc_fail},
        {Launcher, 1, true, Failed, pc_fail},
        {SwitchInstaller, 0, false, Succeeded, "Done."},
        {SwitchInstaller, 1, true, Failed, installer_fail},
        {AndroidInstaller, 0, false, Succeeded, "Done."},
        {AndroidInstaller, 0xC0000005u, false, Failed, installer_fail},
        // Stopped by the player: whatever the killed script's exit code, nothing failed.
        {Launcher, 1, false, Stopped, "The build was stopped. INSTALL AND PLAY starts it again.", true},
        {Launcher, 0, true, Stopped, "The build was stopped. INSTALL AND PLAY starts it again.", true},
        {SwitchInstaller, 1, false, Stopped, "The build was stopped. BUILD AND INSTALL starts it again.", true},
    };
    for (const Case& c : cases) {
        SetupOutcome outcome = setup_outcome(c.mode, c.exit_code, c.game_built, c.stopped);
        EXPECT_EQ(outcome.state, c.state);
        EXPECT_EQ(outcome.status_text, c.text);
    }
}

// Minimised, the loop draws nothing but still refreshes the status: the end
// of a build or of the game is taken in then, not at the restore.
TEST(MinimisedLoop, TheEndsOfRunsAreStillSeen) {
    int dummy_handle = 0;
    g_state.mode = SwitchInstaller;
    g_state.setup_state = Running;
    g_state.setup_process.handle = &dummy_handle;
    g_state.setup_process.exit_code = 1;
    g_state.setup_process.finished = true;
    g_state.game_process.handle = &dummy_handle;
    g_state.game_process.finished = true;
    g_state.game_was_running = true;
    g_state.status_text = "Running";
    before_frame_while_minimised();
    EXPECT_EQ(g_state.setup_state, Failed);
    EXPECT_EQ(g_state.status_text, "The build failed: see the messages (setup.log has all of them).");
    EXPECT_FALSE(g_state.game_was_running);
    g_state.setup_process.handle = g_state.game_process.handle = nullptr;
    g_state.setup_state = Idle;
    g_state.status_text.clear();
    g_state.mode = Launcher;
}

TEST(SdCards, CandidatesByDriveTypeAndFolders) {
    std::map<wchar_t, unsigned> types = {{L'A', 2}, {L'B', 2}, {L'C', 3}, {L'D', 3}, {L'E', 2},
                                         {L'F', 2}, {L'G', 4}, {L'H', 3}, {L'Z', 2}};
    std::set<std::wstring> existing = {
        L"A:\\atmosphere", L"B:\\switch",          // never looked at
        L"D:\\switch",                             // fixed with only switch: no
        L"E:\\switch",                             // removable with switch: yes
        L"F:\\atmosphere",                         // yes
        L"G:\\atmosphere",                         // network drive: no
        L"H:\\atmosphere",                         // fixed with atmosphere (a file counts too): yes
    };
    uint32_t mask = 0;
    for (const auto& entry : types)
        mask |= 1u << (entry.first - L'A');
    mask &= ~(1u << 25);  // Z: is typed but not present
    DriveFacts facts{mask, [&](const std::wstring& root) { return types[root[0]]; },
                     [&](const std::wstring& path) { return existing.count(path) > 0; }};
    EXPECT_EQ(find_sd_candidates(facts), (std::vector<std::wstring>{L"E:\\", L"F:\\", L"H:\\"}));
}
