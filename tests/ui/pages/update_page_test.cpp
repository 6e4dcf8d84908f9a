// Page 6 driven headless in each update state, and what an update under way
// disables elsewhere.
#include <gtest/gtest.h>

#include "base/paths.h"
#include "tests/helpers/test_folder.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "base/platform.h"
#include "hashes/sha256.h"
#include "state/launcher_state.h"
#include "tests/ui/pages/ui_driver.h"
#include "ui/shell_actions.h"
#include "update/download_apply.h"

namespace {

// Runs the update page without a window and checks what it shows and allows in each state of an
// update. The fixture puts g_state into a known start, version 1.0.0 with v1.5.0 on offer and
// nothing under way. A test then changes the fields it is about, draws with ui.frame(), and reads
// the items seen or clicks one. What is seen belongs to the last frame drawn, so a change of state
// needs a new frame() before the next check. g_state outlives a test and is shared with the
// download's thread, so tests tidy up and poll with a limit.
struct UpdatePage : testing::Test {
    UiDriver ui;
    void SetUp() override {
        // Comes first, so that the values given below stand whatever it resets.
        reset_ui_state();
        shell_stand_in() = ShellStandIn();
        g_state.launcher_version = "1.0.0";
        g_state.page = Page::update;
        set_release("v1.5.0", "* **Faster** builds", "https://h.test/d/ZarvelBrimlet-PC-Setup-v1.5.0.zip");
        g_state.update_state = UpdateState::idle;
        g_state.download_bytes = 0;
        g_state.download_total = 0;
        g_state.download_cancel = 0;
        g_state.update_message.clear();
    }
    void TearDown() override {
        // Takes the offer out of the shared g_state, so that a later test in the same process does
        // not start with a release it never set.
        set_release("", "", "");
        g_state.update_state = UpdateState::idle;
        reset_ui_state();
    }
    // The three strings change under one lock, so a reader that holds release_mutex never sees the
    // version of one release with the address of another. An empty version stands for no release
    // on offer.
    static void set_release(const char* version, const char* notes, const char* url) {
        std::lock_guard<std::mutex> lock(g_state.release_mutex);
        g_state.latest_version = version;
        g_state.release_notes = notes;
        g_state.download_url = url;
    }
    // Null when the last frame did not draw the button, hence the ASSERT_NE before each look at
    // its disabled flag.
    const SeenItem* download_button() const { return ui.find("DOWNLOAD AND INSTALL"); }
};

// Shared by two tests: it has to show while the page is idle and can download, and be gone after a
// failure.
const char* const idle_hint = "Downloads the new version (a few MB) and puts it over this folder.";

}  // namespace

TEST_F(UpdatePage, NewestVersionWithoutARelease) {
    set_release("", "", "");
    ui.frame();
    EXPECT_TRUE(ui.shows("UPDATES"));
    EXPECT_TRUE(ui.shows("You have the newest version (1.0.0)."));
    EXPECT_FALSE(ui.visible("DOWNLOAD AND INSTALL"));
}

TEST_F(UpdatePage, IdleHintsAndTheDownloadButton) {
    struct Case {
        const char* what;
        const char* url;
        bool game_running;
        bool enabled;
        const char* hint;
    };
    // Two things can block the button, and each is tried alone: an empty url, and a game process
    // that is still running. The hint has to name the one that applies, while the version, the
    // notes and the release page stay available.
    const Case cases[] = {
        {"ready", "https://h.test/d/ZarvelBrimlet-PC-Setup-v1.5.0.zip", false, true, idle_hint},
        {"no package for this mode", "", false, false,
         "This release has no download for this version; use the release page."},
        {"the game runs", "https://h.test/d/ZarvelBrimlet-PC-Setup-v1.5.0.zip", true, false,
         "Close the game (or wait for the build) first."},
    };
    // Only its address is used, as a handle that is not null. Being static, it stays valid in
    // g_state even if an ASSERT leaves the test before the handle is cleared.
    static int fake_handle;
    for (const Case& c : cases) {
        set_release("v1.5.0", "* **Faster** builds", c.url);
        g_state.game_process.handle = c.game_running ? &fake_handle : nullptr;
        // A running game is a handle together with finished being false, so both are set on each
        // pass and no case inherits from the one before.
        g_state.game_process.finished = !c.game_running;
        ui.frame();
        EXPECT_TRUE(ui.shows("UPDATE AVAILABLE: v1.5.0")) << c.what;
        EXPECT_TRUE(ui.shows("You have 1.0.0.")) << c.what;
        EXPECT_TRUE(ui.shows("* **Faster** builds")) << c.what;  // notes as stored
        ASSERT_NE(download_button(), nullptr) << c.what;
        EXPECT_EQ(download_button()->disabled, !c.enabled) << c.what;
        EXPECT_TRUE(ui.shows(c.hint)) << c.what;
        // The release page opens in every case.
        shell_stand_in().opened.clear();
        ASSERT_TRUE(ui.click("Open the release page"));
        // The list was emptied just before the click, so one entry means one address opened by
        // this case.
        ASSERT_EQ(shell_stand_in().opened.size(), 1u);
        EXPECT_EQ(shell_stand_in().opened[0], L"https://github.com/tarnwick/zarvel-brimlet-recomp/releases/latest");
    }
    // SetUp and TearDown do not name this field, so the test takes its made-up handle out itself.
    g_state.game_process.handle = nullptr;
}

TEST_F(UpdatePage, EmptyNotesSaySo) {
    set_release("v1.5.0", "", "https://h.test/d/x.zip");
    ui.frame();
    EXPECT_TRUE(ui.shows("(no release notes)"));
}

TEST_F(UpdatePage, DownloadingShowsMegabytesAndCancels) {
    g_state.update_state = UpdateState::downloading;
    // A megabyte is 1048576 bytes here: 5242880 / 1048576 = 5.0 and 10485760 / 1048576 = 10.0.
    g_state.download_bytes = 5242880;
    g_state.download_total = 10485760;
    ui.frame();
    EXPECT_TRUE(ui.shows("5.0 / 10.0 MB"));
    EXPECT_FALSE(ui.visible("DOWNLOAD AND INSTALL"));
    // 314573 / 1048576 is just over 0.3, so one decimal gives 0.3.
    g_state.download_bytes = 314573;  // no length sent: the total reads 0.0
    g_state.download_total = 0;
    ui.frame();
    EXPECT_TRUE(ui.shows("0.3 / 0.0 MB"));
    ASSERT_TRUE(ui.click("Cancel"));
    // The click raises a flag for the download to notice. No download runs in this test, so the
    // flag is all there is to check.
    EXPECT_EQ(g_state.download_cancel.load(), 1);
}

TEST_F(UpdatePage, UnpackingAppliedAndFailed) {
    g_state.update_state = UpdateState::applying;
    ui.frame();
    EXPECT_TRUE(ui.shows("Unpacking..."));
    // Once unpacking has begun, the page offers no way to stop it.
    EXPECT_FALSE(ui.visible("Cancel"));

    g_state.update_state = UpdateState::failed;
    g_state.update_message = "The download is not a release zip.";
    ui.frame();
    EXPECT_TRUE(ui.shows("The download is not a release zip."));
    ASSERT_NE(download_button(), nullptr);
    EXPECT_FALSE(download_button()->disabled);  // another try is allowed
    // After a failure the stored message takes the place of the idle hint.
    EXPECT_FALSE(ui.shows(idle_hint));

    struct Case {
        LauncherMode mode;
        const char* hint;
    };
    const Case cases[] = {
        {Launcher, "After the restart, press Rebuild on the Play page"},
        {SwitchInstaller, "After the restart, press BUILD AND INSTALL again to build the new version."},
        {AndroidInstaller, "After the restart, press BUILD AND INSTALL again to build the new version."},
    };
    // Set once for the three modes: only mode changes between the frames, so the hint has to be
    // chosen anew in each frame.
    g_state.update_state = UpdateState::applied;
    for (const Case& c : cases) {
        g_state.mode = c.mode;
        ui.frame();
        EXPECT_TRUE(ui.shows("Updated to v1.5.0.")) << c.mode;
        EXPECT_TRUE(ui.shows(c.hint)) << c.mode;
        // For Launcher the right side is false and the check passes by itself. In the two
        // installers it fails if the text about the Play page shows.
        EXPECT_FALSE(ui.shows("Rebuild on the Play page") && c.mode != Launcher) << c.mode;
    }
}

TEST_F(UpdatePage, RestartWritesTheDirtyFilesThenQuits) {
    std::filesystem::path root = fresh_test_folder("zb restart");
    std::filesystem::create_directories(root);
    // Has to come before the click, since the port folder decides where settings.ini is written.
    set_port_folder(root.wstring());
    g_state.game_settings.fov = 95;
    // Marks the new fov as unsaved. RESTART has to write it before the launcher quits, or the
    // change would be lost.
    g_state.settings_dirty = true;
    g_state.update_state = UpdateState::applied;
    ui.frame();
    // This build cannot start a program: the launcher quits all the same.
    ASSERT_TRUE(ui.click("RESTART"));
    EXPECT_EQ(shell_stand_in().quit_requests, 1);
    EXPECT_FALSE(g_state.settings_dirty);
    std::ifstream settings(root / "saves" / "settings.ini");
    std::string text((std::istreambuf_iterator<char>(settings)), std::istreambuf_iterator<char>());
    // The newline is part of the search, as fov=950 would otherwise pass too.
    EXPECT_NE(text.find("fov=95\n"), std::string::npos) << text;
    std::filesystem::remove_all(root);
}

TEST_F(UpdatePage, AFailedDownloadShowsItsReason) {
    // The native build has no HTTPS client, so the download fails like one
    // without network, on its own thread.
    ui.frame();
    ASSERT_TRUE(ui.click("DOWNLOAD AND INSTALL"));
    // Waits at most 500 x 10 ms, about 5 seconds, and leaves as soon as the other thread has
    // stored failed. The ASSERT after the loop catches a timeout.
    for (int i = 0; i < 500 && g_state.update_state.load() != UpdateState::failed; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(g_state.update_state.load(), UpdateState::failed);
    // The frame drawn before the click knows nothing of the failure, so the text is read from a
    // new one.
    ui.frame();
    EXPECT_TRUE(ui.shows("The download failed (no internet, or GitHub did not answer)."));
}

TEST_F(UpdatePage, AnUpdateUnderWayDisablesPlayAndRebuild) {
    // PLAY needs both, so with them set the update is the only reason left for it to be disabled.
    g_state.game_built = g_state.disc_in_baserom = true;
    g_state.update_state = UpdateState::downloading;
    g_state.page = Page::about;
    ui.frame();
    // Makes sure the button is there at all before its state is asked for.
    ASSERT_NE(ui.find("PLAY"), nullptr);
    EXPECT_EQ(ui.disabled("PLAY"), 1);
    ASSERT_NE(ui.find("Rebuild the game"), nullptr);
    EXPECT_EQ(ui.disabled("Rebuild the game"), 1);
    EXPECT_TRUE(ui.shows("Updating: building and playing wait until it ends."));

    g_state.update_state = UpdateState::applied;  // applied: nothing is running any more
    ui.frame();
    EXPECT_EQ(ui.disabled("PLAY"), 0);
    EXPECT_EQ(ui.disabled("Rebuild the game"), 0);
}

// An older release gives no digest: it is applied as before, and the page says
// it cannot be checked against one.
TEST_F(UpdatePage, AReleaseWithoutADigestSaysItIsNotCheckedAgainstOne) {
    // Writes the hex and the flag under one lock, so a reader never sees the one without the
    // other.
    auto digest = [](const char* hex, bool unreadable) {
        std::lock_guard<std::mutex> lock(g_state.release_mutex);
        g_state.download_sha256 = hex;
        g_state.download_digest_unreadable = unreadable;
    };
    digest("", false);
    ui.frame();
    EXPECT_TRUE(ui.shows(no_digest_hint));
    EXPECT_EQ(ui.disabled("DOWNLOAD AND INSTALL"), 0);
    // 64 hex digits, the length of a SHA-256. Nothing is downloaded here, so the value is not
    // compared with a file.
    digest("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef", false);
    ui.frame();
    EXPECT_FALSE(ui.shows(no_digest_hint));
    digest("", true);  // given but unreadable: refused at the press, not called absent
    ui.frame();
    EXPECT_FALSE(ui.shows(no_digest_hint));
    // set_release leaves these two fields alone, so the test puts them back itself.
    digest("", false);
}

TEST_F(UpdatePage, AFailedDownloadSaysWhyUnderItsSentence) {
    g_state.update_state = UpdateState::failed;
    g_state.update_message = "The download failed (no internet, or GitHub did not answer).";
    // Stored without a full stop: the page puts "Why: " before it and the stop after it. An empty
    // reason leaves the whole line out.
    g_state.update_reason = "a TLS failure (WinHTTP error 12175)";
    ui.frame();
    EXPECT_TRUE(ui.shows("The download failed (no internet, or GitHub did not answer)."));
    EXPECT_TRUE(ui.shows("Why: a TLS failure (WinHTTP error 12175)."));
    g_state.update_reason.clear();
    ui.frame();
    EXPECT_FALSE(ui.shows("Why:"));
}

// Offline the page does not claim the newest version: it says the host was
// not reached, and "Check again" asks again.
TEST_F(UpdatePage, OfflineItSaysTheCheckCouldNotReachTheHostAndChecksAgain) {
    // Without a release on offer, release_check decides what the page says.
    set_release("", "", "");
    const struct {
        ReleaseCheck check;
        const char* text;
        bool check_again;
    } cases[] = {
        {ReleaseCheck::newest, "You have the newest version (1.0.0).", false},
        {ReleaseCheck::unreachable, "The check could not get an answer from the release host, so a newer version than 1.0.0 may exist.", true},
        {ReleaseCheck::checking, "Looking for a newer version than 1.0.0...", false},
        {ReleaseCheck::switched_off, "Looking for updates is switched off (update_check=0 in saves\\settings.ini).", false},
    };
    for (const auto& c : cases) {
        g_state.release_check = c.check;
        ui.frame();
        EXPECT_TRUE(ui.shows(c.text)) << c.text;
        // The button belongs to unreachable alone. While a check runs, or with checks switched
        // off, it has to be absent.
        EXPECT_EQ(ui.visible("Check again"), c.check_again) << c.text;
        if (c.check != ReleaseCheck::newest)
            EXPECT_FALSE(ui.shows("You have the newest version")) << c.text;
    }
    g_state.release_check = ReleaseCheck::unreachable;
    ui.frame();
    ASSERT_TRUE(ui.click("Check again"));  // this build's requests fail at once: unreachable again
    // At most 200 x 5 ms, one second. The state reads unreachable before the click as well, so the
    // loop waits for the done flag instead.
    for (int i = 0; i < 200 && !g_state.release_check_done.load(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(g_state.release_check.load(), ReleaseCheck::unreachable);
    // "Check again" reads the settings again, as a start does: switched off since, it says so.
    std::filesystem::path port = fresh_test_folder("zb update port");
    std::filesystem::create_directories(port / "saves");
    std::ofstream(port / "saves" / "settings.ini") << "update_check=0\n";
    set_port_folder(port.wstring());
    ui.frame();
    ASSERT_TRUE(ui.click("Check again"));
    // Read straight after the click with no wait: the settings are looked at within the click, so
    // no thread has to finish first.
    EXPECT_EQ(g_state.release_check.load(), ReleaseCheck::switched_off);
    ui.frame();
    EXPECT_TRUE(ui.shows("Looking for updates is switched off")) << ui.text;
    std::filesystem::remove_all(port);
    // The fixture does not name release_check, so the test does not leave its last value behind.
    g_state.release_check = ReleaseCheck::not_asked;
}

// A port without launcher\release_keys.txt says so in muted text under the
// offer; one with the file says nothing of it.
TEST_F(UpdatePage, APortWithoutReleaseKeysSaysTheReleaseIsNotSigned) {
    std::filesystem::path port = fresh_test_folder("zb keys [\xC3\xA9]");
    // The port folder is global and outlives the test, so the old one is kept here and put back at
    // the end.
    std::wstring saved_port = port_folder();
    set_port_folder(utf8_to_utf16(port.string()));
    ui.frame();
    EXPECT_TRUE(ui.shows("This release is not signed."));
    std::filesystem::create_directories(port / "launcher");
    // A single # line is enough: the remark goes away because the file is there, not because of a
    // key in it.
    std::ofstream(port / "launcher" / "release_keys.txt") << "# keys\n";
    g_state.update_state = UpdateState::failed;  // the page reads the folder again when the state changes
    ui.frame();
    // Idle again, as in the first check, so the two checks differ only by the file.
    g_state.update_state = UpdateState::idle;
    ui.frame();
    EXPECT_FALSE(ui.shows("This release is not signed."));
    set_port_folder(saved_port);
    std::filesystem::remove_all(port);
}

// After an update the version before it is offered back, with no download:
// the kept files go back in place, and the page says so with RESTART.
TEST_F(UpdatePage, GoBackLaysThePreviousVersionBack) {
    set_release("", "", "");
    std::filesystem::path port = fresh_test_folder("zb go back [\xC3\xA9] \xE6\x97\xA5");
    std::wstring saved_port = port_folder();
    set_port_folder(utf8_to_utf16(port.string()));
    std::filesystem::create_directories(port / "build" / "update" / "previous" / "files" / "setup");
    std::ofstream(port / "build" / "update" / "previous" / "files" / "setup" / "setup.ps1") << "# 1.0.0";
    // A kept line gives size, SHA-256 and path, an added line the path of a file the update
    // brought in, and end closes the list. The size is right, as "# 1.0.0" has 7 bytes, so the
    // digest is what stops the first try.
    std::ofstream(port / "build" / "update" / "previous" / "manifest.txt")
        << "Zarvel Brimlet previous version\r\nversion 0.9.0\r\n"
           "kept 7 fca1e3bb1b2abc1a19fe4aea0f5ebe8cd4c1d6af8ae6fb3b21f3ea3a3a7a5ba0 setup\\setup.ps1\r\n"
           "added tools\\new.dll\r\nend\r\n";
    std::filesystem::create_directories(port / "setup");
    std::filesystem::create_directories(port / "tools");
    // One file changed by the update and one added by it: going back has to overwrite the first
    // and delete the second.
    std::ofstream(port / "setup" / "setup.ps1") << "# 1.0.0 new";
    std::ofstream(port / "tools" / "new.dll") << "added by the update";
    // The About page leads there: the sidebar has no Update entry without a newer release.
    g_state.page = Page::about;
    ui.frame();
    EXPECT_TRUE(ui.shows("The version before the last update, 0.9.0, is kept.")) << ui.text;
    // The label with the three dots only leads to the update page. The one without them, used
    // below, starts the work.
    ui.click("Go back to 0.9.0...");
    EXPECT_EQ(g_state.page, Page::update);
    ui.frame();
    const SeenItem* back = ui.find("Go back to 0.9.0");
    ASSERT_TRUE(back) << ui.text;
    EXPECT_TRUE(ui.shows("going back needs no download"));
    ui.click("Go back to 0.9.0");
    // finish_update() is called on this thread between short waits for as long as the state is
    // applying. After 500 x 10 ms, about 5 seconds, the loop gives up and the checks below fail.
    for (int i = 0; i < 500 && g_state.update_state.load() == UpdateState::applying; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        finish_update();
    }
    ui.frame();
    // The digest in the manifest above is not this file's: nothing changes, and the page says which.
    EXPECT_EQ(g_state.update_state.load(), UpdateState::failed);
    EXPECT_TRUE(ui.shows("The kept setup\\setup.ps1 differs from its manifest: nothing was changed.")) << ui.text;
    // The digests are compared before the first change, so a mismatch leaves even the added file
    // in place.
    EXPECT_TRUE(std::filesystem::exists(port / "tools" / "new.dll"));

    // With the right digest it goes back.
    std::ofstream(port / "build" / "update" / "previous" / "manifest.txt")
        << "Zarvel Brimlet previous version\r\nversion 0.9.0\r\n"
           "kept 7 " << sha256_of("# 1.0.0") << " setup\\setup.ps1\r\nadded tools\\new.dll\r\nend\r\n";
    // Pressed in the failed state: a refused try must not block the next one, which has to use the
    // rewritten manifest.
    ui.click("Go back to 0.9.0");
    for (int i = 0; i < 500 && g_state.update_state.load() == UpdateState::applying; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        finish_update();
    }
    ui.frame();
    EXPECT_EQ(g_state.update_state.load(), UpdateState::applied) << g_state.update_message;
    EXPECT_TRUE(ui.shows("Went back to 0.9.0.")) << ui.text;
    EXPECT_TRUE(ui.visible("RESTART"));
    std::ifstream in(port / "setup" / "setup.ps1");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The content is compared, as a file of this name was there before with the text "# 1.0.0
    // new".
    EXPECT_EQ(text, "# 1.0.0");
    EXPECT_FALSE(std::filesystem::exists(port / "tools")) << "what the update added, and its folder, are gone";
    std::ifstream marker(port / "build" / "launcher" / "rebuild_after_update");
    std::string asked((std::istreambuf_iterator<char>(marker)), std::istreambuf_iterator<char>());
    EXPECT_EQ(asked, "0.9.0\n") << "a rebuild is asked for, as after an update";
    // SetUp and TearDown do not name this flag either, so it is cleared by hand.
    g_state.went_back = false;
    set_port_folder(saved_port);
    std::filesystem::remove_all(port);
}
