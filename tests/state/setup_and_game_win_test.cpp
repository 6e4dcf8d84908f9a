// Real setup and game runs under Wine with the stand-in powershell.exe (on
// WINEPATH, see scripts/test.sh) and the stand-in game it installs.
#include <gtest/gtest.h>

#include "base/platform.h"
#include "config/button_map.h"
#include "config/settings_file.h"
#include "process/setup_commands.h"
#include "state/folder_status.h"
#include "state/game_launch.h"
#include "state/launcher_state.h"
#include "state/saved_files.h"
#include "state/setup_run.h"
#include "tests/helpers/temp_folder.h"

namespace {

const wchar_t* const knobs[] = {L"ZB_STANDIN_EXIT", L"ZB_STANDIN_NO_GAME", L"ZB_STANDIN_NO_BASEROM",
                                L"ZB_STANDIN_EXTRA_LINES", L"ZB_STANDIN_HANG", L"ZB_STANDIN_GAME_MS",
                                L"ZB_STANDIN_GAME_EXIT", L"ZB_STANDIN_GAME_CARD", L"ZB_STANDIN_GAME_SETTINGS"};

// The TempFolder base is built before this constructor's body and destroyed after ~Port's, so both
// children have been ended by the time the base lets go of the folder.
struct Port : TempFolder {
    std::wstring disc;
    Port() {
        create_folder(*this / L"setup");
        write_file_replacing(*this / L"setup\\setup.ps1", "# stand-in\n");
        disc = *this / L"my disc \u00e9.iso";
        write_file_replacing(disc, std::string(1024, 'D'));
        // g_state outlives each test, so whatever an earlier one changed here has to be put back
        // by hand.
        g_state.mode = Launcher;
        g_state.setup_state = Idle;
        g_state.status_text.clear();
        g_state.settings_dirty = g_state.mods_dirty = g_state.controls_dirty = false;
        g_state.game_settings = GameSettings();
        g_state.game_was_running = false;
        reset_bindings();
        // Looks at the folder while it holds only the script and the disc. BuiltPort calls it
        // again after adding its files, or game_built would still describe this bare folder.
        check_game_folder();
    }
    ~Port() {
        // A null value removes the variable from the test process, whose environment is shared by
        // all tests in it.
        for (const wchar_t* knob : knobs)
            SetEnvironmentVariableW(knob, nullptr);
        // The order matters: end the process, wait until it is marked finished, then join its
        // waiter thread. joinable() is false for a thread never started or already joined, and
        // joining such a thread would throw.
        for (ChildProcess* child : {&g_state.setup_process, &g_state.game_process}) {
            terminate_child(*child);
            wait(*child);
            if (child->waiter.joinable())
                child->waiter.join();
        }
        g_state.mode = Launcher;
    }
    // A child that outlives the limit fails the test instead of passing on.
    static void wait(ChildProcess& child) {
        // 6000 polls of 10 ms make the 60 s named in the message.
        for (int i = 0; i < 6000 && !child.finished.load(); ++i)
            Sleep(10);
        // A child without a handle was never started and counts as ended.
        EXPECT_TRUE(!child.handle || child.finished.load()) << "the child did not end within 60 s";
    }
    // Frames until the setup has left Running (as the frame loop would see it).
    void run_setup_to_end() {
        // Up to 3000 polls of 10 ms, about 30 s. The refresh belongs inside the loop: waiting
        // alone would leave setup_state at Running even after the script has ended.
        for (int i = 0; i < 3000 && g_state.setup_state == Running; ++i) {
            Sleep(10);
            refresh_status();
        }
        // A failed ASSERT leaves only this helper, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE to stop the test as well.
        ASSERT_NE(g_state.setup_state.load(), Running) << "the setup did not end";
    }
    void run_game_to_end() {
        refresh_status();  // a frame while it runs
        wait(g_state.game_process);
        refresh_status();
    }
    std::string read(const std::wstring& relative) { return read_whole_file(*this / relative); }
    std::vector<std::string> log() {
        // Lines arrive from another thread while the script runs, so they are copied under the
        // lock and the caller can look at the copy without it.
        std::lock_guard<std::mutex> lock(g_state.log.log_mutex);
        return g_state.log.lines;
    }
};

void knob(const wchar_t* name, const wchar_t* value) { SetEnvironmentVariableW(name, value); }

// A port with the game already built, as a setup run leaves it (the setup
// runs themselves are the SetupRun tests): the stand-in game in place and
// the disc in baserom.
struct BuiltPort : Port {
    BuiltPort() {
        std::wstring exe = module_path();
        // Everything before the last backslash is the test program's folder: C:\\t\\tests.exe
        // leads to C:\\t\\standins\\zarvelbrimlet_standin.exe.
        std::wstring standin = exe.substr(0, exe.rfind(L'\\')) + L"\\standins\\zarvelbrimlet_standin.exe";
        create_folder(*this / L"build");
        create_folder(*this / L"build\\host-mingw");
        create_folder(*this / L"baserom");
        // The tests using this port begin with ASSERT_TRUE(g_state.game_built), so they stop there
        // if the game is not in place.
        CopyFileW(standin.c_str(), (*this / L"build\\host-mingw\\zarvelbrimlet.exe").c_str(), FALSE);
        write_file_replacing(*this / L"baserom\\my disc.iso", std::string(1024, 'D'));
        check_game_folder();
    }
};

}  // namespace

TEST(SetupRun, PcInstallFromStartToEnd) {
    Port port;
    // Left over on purpose: the first line after the run must be a different one, which shows that
    // a start empties the log.
    append_log_line(g_state.log, "old line");
    start_pc_setup(port.disc);
    // The start function itself sets the state and text, before any frame has called
    // refresh_status.
    EXPECT_EQ(g_state.setup_state.load(), Running);
    EXPECT_EQ(g_state.status_text, "Installing...");
    ASSERT_NO_FATAL_FAILURE(port.run_setup_to_end());
    EXPECT_EQ(g_state.setup_state.load(), Succeeded);
    EXPECT_EQ(g_state.status_text, "Installed. Press PLAY.");
    EXPECT_TRUE(g_state.game_built);
    EXPECT_TRUE(g_state.disc_in_baserom);
    EXPECT_EQ(g_state.baserom_disc_path, port / L"baserom\\my disc \u00e9.iso");
    EXPECT_EQ(g_state.log.step.load(), 7);
    EXPECT_EQ(g_state.log.step_text, "7/7 Finishing");
    std::vector<std::string> lines = port.log();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines[0], "old line");
    EXPECT_EQ(lines.back(), "Done.");
    // What the script saw: its parameters, ZB_NOPAUSE=1, the port folder.
    std::string seen = port.read(L"standin_powershell.txt");
    EXPECT_NE(seen.find("ZB_NOPAUSE: 1\n"), std::string::npos) << seen;
    // The path must arrive as one argument after -Iso; broken quoting would split it at its
    // spaces.
    EXPECT_NE(seen.find("arg: -Iso\narg: " + utf16_to_utf8(port.disc) + "\n"), std::string::npos) << seen;
    EXPECT_NE(seen.find("folder: " + utf16_to_utf8(port.path) + "\n"), std::string::npos) << seen;
    wchar_t buffer[8];
    EXPECT_EQ(GetEnvironmentVariableW(L"ZB_NOPAUSE", buffer, 8), 0u);  // only the script had it
}

TEST(SetupRun, FailuresGiveTheirMessages) {
    struct Case {
        LauncherMode mode;
        const wchar_t* knob;
        const wchar_t* value;
        std::string text;
    };
    // The first row sets no exit code, only a missing game: a PC install fails without the built
    // game, whatever the script returned. The other rows fail through a non-zero code, and the
    // wording follows the mode.
    const Case cases[] = {
        {Launcher, L"ZB_STANDIN_NO_GAME", L"1", "The install failed: see the messages above (setup.log has all of them)."},
        {Launcher, L"ZB_STANDIN_EXIT", L"1", "The install failed: see the messages above (setup.log has all of them)."},
        {SwitchInstaller, L"ZB_STANDIN_EXIT", L"1", "The build failed: see the messages (setup.log has all of them)."},
        {AndroidInstaller, L"ZB_STANDIN_EXIT", L"3", "The build failed: see the messages (setup.log has all of them)."},
    };
    for (const Case& c : cases) {
        // A fresh Port for each row resets the mode and, at the end of the row, clears the knob,
        // so both must be set after this line.
        Port port;
        knob(c.knob, c.value);
        g_state.mode = c.mode;
        g_state.disc_image_path = port.disc;
        // The PC start takes the disc as an argument, while start_setup takes it from the state.
        if (c.mode == Launcher)
            start_pc_setup(port.disc);
        else
            start_setup();
        EXPECT_EQ(g_state.status_text, c.mode == Launcher ? "Installing..." : "Building...");
        ASSERT_NO_FATAL_FAILURE(port.run_setup_to_end());
        EXPECT_EQ(g_state.setup_state.load(), Failed);
        EXPECT_EQ(g_state.status_text, c.text);
    }
}

TEST(SetupRun, InstallerSuccessNeedsOnlyTheExitCode) {
    Port port;
    g_state.mode = SwitchInstaller;
    g_state.disc_image_path = port.disc;
    // With no SD card folder chosen, the command carries -NoSd, checked below in what the script
    // saw.
    g_state.sd_root = L"";
    start_setup();
    ASSERT_NO_FATAL_FAILURE(port.run_setup_to_end());
    EXPECT_EQ(g_state.setup_state.load(), Succeeded);
    EXPECT_EQ(g_state.status_text, "Done.");
    EXPECT_NE(port.read(L"standin_powershell.txt").find("arg: -NoSd\n"), std::string::npos);
}

TEST(SetupRun, MissingPowerShellFailsAtOnce) {
    Port port;
    wchar_t saved[8192];
    DWORD length = GetEnvironmentVariableW(L"PATH", saved, 8192);
    SetEnvironmentVariableW(L"PATH", L"C:\\windows\\system32");  // no stand-in folder
    append_log_line(g_state.log, "previous run");
    start_pc_setup(port.disc);
    SetEnvironmentVariableW(L"PATH", std::wstring(saved, length).c_str());
    EXPECT_EQ(g_state.setup_state.load(), Failed);
    EXPECT_EQ(g_state.status_text, "Could not start the setup (PowerShell).");
    // The log is emptied and the step text set before the process is created, so both show even
    // when that creation fails.
    EXPECT_TRUE(port.log().empty());
    EXPECT_EQ(g_state.log.step_text, "Starting the setup...");
    refresh_status();  // acts only on Running
    EXPECT_EQ(g_state.setup_state.load(), Failed);
}

TEST(SetupRun, StopKillsTheScript) {
    Port port;
    knob(L"ZB_STANDIN_HANG", L"1");
    start_pc_setup(port.disc);
    // Waits up to 5 s for eight log lines, so that the kill lands in the middle of a running
    // script and not before it has begun.
    for (int i = 0; i < 500 && port.log().size() < 8; ++i)
        Sleep(10);
    terminate_child(g_state.setup_process);
    ASSERT_NO_FATAL_FAILURE(port.run_setup_to_end());
    // The 1 comes from terminate_child. It is handled like any other non-zero exit code, so a
    // stopped run ends as Failed.
    EXPECT_EQ(g_state.setup_process.exit_code.load(), 1u);
    EXPECT_EQ(g_state.setup_state.load(), Failed);
}

TEST(GameRun, DirtyFilesAreWrittenBeforeTheGameStarts) {
    BuiltPort port;
    ASSERT_TRUE(g_state.game_built);
    g_state.game_settings.fov = 90;
    g_state.settings_dirty = true;
    // The first binding is the one written as key.A, which the last check looks for.
    g_state.key_bindings[0] = "K";
    g_state.controls_dirty = true;
    start_game();
    EXPECT_EQ(g_state.status_text, "Running");
    EXPECT_FALSE(g_state.settings_dirty);
    EXPECT_FALSE(g_state.mods_dirty);
    EXPECT_FALSE(path_exists(port / L"mods\\mods.ini"));  // not dirty, not written
    port.run_game_to_end();
    EXPECT_EQ(g_state.status_text, "");
    std::string seen = port.read(L"standin_game.txt");
    EXPECT_NE(seen.find("command: \"" + utf16_to_utf8(port.path) + "\\build\\host-mingw\\zarvelbrimlet.exe\""),
              std::string::npos) << seen;
    EXPECT_NE(seen.find("folder: " + utf16_to_utf8(port.path) + "\n"), std::string::npos);
    EXPECT_NE(seen.find("fov=90\n"), std::string::npos);
    EXPECT_NE(seen.find("key.A=K\n"), std::string::npos);
}

TEST(GameRun, EndsByItselfWithItsCodeCardAndSettings) {
    BuiltPort port;
    ASSERT_TRUE(g_state.game_built);
    knob(L"ZB_STANDIN_GAME_EXIT", L"3");
    knob(L"ZB_STANDIN_GAME_CARD", L"1");
    knob(L"ZB_STANDIN_GAME_SETTINGS", L"fov=123|show_fps=1|");
    EXPECT_FALSE(g_state.save_card_present);
    start_game();
    // This frame sees the game alive and sets game_was_running; start_game alone is not what is
    // being tested here.
    refresh_status();
    EXPECT_TRUE(g_state.game_was_running);
    port.run_game_to_end();
    EXPECT_EQ(g_state.game_process.exit_code.load(), 3u);
    EXPECT_TRUE(g_state.save_card_present);
    // The game may change its settings file, so the launcher reads it again after the end;
    // otherwise it would go on showing the old values.
    EXPECT_EQ(g_state.game_settings.fov, 123);
    EXPECT_EQ(g_state.game_settings.show_fps, 1);
    EXPECT_EQ(g_state.status_text, "");
}

TEST(GameRun, AGameThatEndsBeforeTheNextFrameIsStillSeen) {
    BuiltPort port;
    ASSERT_TRUE(g_state.game_built);
    knob(L"ZB_STANDIN_GAME_MS", L"0");
    knob(L"ZB_STANDIN_GAME_SETTINGS", L"fov=111|");
    start_game();
    EXPECT_EQ(g_state.status_text, "Running");
    Port::wait(g_state.game_process);  // over before any frame looked
    ASSERT_TRUE(g_state.game_process.finished.load());
    // One frame has to do all the work of an ended game, although no frame ever saw it running.
    refresh_status();
    EXPECT_EQ(g_state.status_text, "");
    EXPECT_EQ(g_state.game_settings.fov, 111);  // read again after the game
}

TEST(GameRun, StopEndsItWithCodeOne) {
    BuiltPort port;
    ASSERT_TRUE(g_state.game_built);
    // Far longer than the test needs, so the game is still running when it is terminated and the
    // code 1 cannot be its own.
    knob(L"ZB_STANDIN_GAME_MS", L"60000");
    start_game();
    refresh_status();
    EXPECT_TRUE(game_is_running());
    terminate_child(g_state.game_process);
    port.run_game_to_end();
    EXPECT_EQ(g_state.game_process.exit_code.load(), 1u);
    EXPECT_FALSE(game_is_running());
    EXPECT_EQ(g_state.status_text, "");
}

TEST(GameRun, MissingGameCannotStart) {
    Port port;
    // A plain Port holds no built game, so the start fails and leaves its message.
    start_game();
    EXPECT_EQ(g_state.status_text, "Could not start the game.");
    EXPECT_FALSE(game_is_running());
    refresh_status();  // a game never started changes nothing
    EXPECT_EQ(g_state.status_text, "Could not start the game.");
}
