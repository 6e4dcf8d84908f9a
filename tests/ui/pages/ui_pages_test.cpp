// The pages driven headless: draw_ui frame by frame, items found by label
// and clicked through Dear ImGui's input queue.
#include <gtest/gtest.h>

#include "base/paths.h"
#include "tests/helpers/disc_fixture.h"

#include <chrono>
#include <map>
#include <fstream>
#include <thread>

#include "base/platform.h"
#include "state/backup_duties.h"
#include "state/folder_status.h"
#include "support/crash_report.h"
#include "support/support_file.h"

#include "tests/helpers/test_folder.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "state/launcher_state.h"
#include "state/saved_files.h"
#include "tests/ui/pages/ui_driver.h"
#include "ui/input_capture.h"
#include "ui/pad_navigation.h"
#include "ui/shell_actions.h"

namespace {

struct Pages : testing::Test {
    UiDriver ui;
    void SetUp() override {
        reset_ui_state();
        shell_stand_in() = ShellStandIn();
        ui.frame();
    }
    void TearDown() override { reset_ui_state(); }
};

// A port folder on the native file system for the marker file.
struct NativePort {
    std::filesystem::path root;
    NativePort() {
        root = fresh_test_folder("zb_ui");
        std::filesystem::create_directories(root / "build" / "launcher");
        set_port_folder(root.wstring());
    }
    ~NativePort() { std::filesystem::remove_all(root); }
    void make_marker() { std::ofstream(root / "build" / "launcher" / "rebuild_after_update") << ""; }
    bool marker() const { return std::filesystem::exists(root / "build" / "launcher" / "rebuild_after_update"); }
};

// "Save a support file" pressed, then frames until its thread has ended.
bool save_support_file_and_wait(UiDriver& ui) {
    if (!ui.click("Save a support file"))
        return false;
    for (int i = 0; i < 500 && support_file_outcome().busy; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ui.frame();
    }
    ui.frame();
    return !support_file_outcome().busy;
}

std::string whole_file(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

}  // namespace

// The page's own window (the child that scrolls).
ImGuiWindow* page_window() {
    for (ImGuiWindow* window : GImGui->Windows)
        if (std::string(window->Name).find("/page_") != std::string::npos)
            return window;
    return nullptr;
}

PadReading right_stick;
bool right_stick_pad(int index, PadReading* reading) {
    if (index != 0)
        return false;
    *reading = right_stick;
    return true;
}

// A keyboard or controller reaches the text below a page's last control:
// Down on the last control scrolls on (the focus stays) until the end, and
// only then goes on to the footer; each page opens at its top; Page Down
// and the right stick scroll.
TEST_F(Pages, KeyboardAndPadReachTheTextBelowTheLastControl) {
    ui.width = 1280;
    ui.height = 800;
    g_state.page = Page::controls;  // Controls: the ALWAYS section under the last row
    ui.frame();
    ui.frame();
    ImGuiWindow* page = page_window();
    ASSERT_NE(page, nullptr);
    ASSERT_GT(page->ScrollMax.y, 0.0f) << "the Controls page is taller than its window";
    bool reached_bottom_in_the_page = false;
    for (int i = 0; i < 300 && GImGui->NavWindow != nullptr; ++i) {
        ImGuiWindow* before = GImGui->NavWindow;
        ui.press_key(ImGuiKey_DownArrow);
        if (before == page && GImGui->NavWindow != page) {
            // The focus left the page: only once the page was at its end.
            EXPECT_EQ(page->Scroll.y, page->ScrollMax.y);
            reached_bottom_in_the_page = page->Scroll.y > 0;
            break;
        }
    }
    EXPECT_TRUE(reached_bottom_in_the_page) << "scroll " << page->Scroll.y << " of " << page->ScrollMax.y;
    // Another page opens at its top (at the smallest window, where About scrolls).
    ui.width = 900;
    ui.height = 620;
    g_state.page = Page::about;
    ui.frame();
    ui.frame();
    EXPECT_EQ(page_window()->Scroll.y, 0.0f);
    // Page Down scrolls the About page; the right stick too.
    ui.press_key(ImGuiKey_PageDown);
    ui.frame();
    float after_page_down = page_window()->Scroll.y;
    EXPECT_GT(after_page_down, 0.0f);
    ui.press_key(ImGuiKey_PageUp);
    ui.frame();
    EXPECT_LT(page_window()->Scroll.y, after_page_down);
    g_state.page = Page::controls;
    ui.frame();
    ui.frame();
    PadReader saved = set_pad_reader(right_stick_pad);
    reset_pad_navigation();  // the slot was found empty a moment ago
    right_stick = PadReading();
    right_stick.right_stick_y = -32767;  // pushed down
    for (int i = 0; i < 10; ++i)
        ui.frame();
    EXPECT_GT(page_window()->Scroll.y, 0.0f) << "the right stick scrolls";
    right_stick = PadReading();
    ui.frame();
    set_pad_reader(saved);
}

// The quick settings stay where they are whatever the disc path's length:
// a long name with no place to wrap (no spaces, wide letters) once pushed
// them right, past the window's edge.
TEST_F(Pages, TheQuickSettingsColumnStaysPutWhateverThePath) {
    std::vector<float> lefts;
    for (const wchar_t* path : {L"D:\\a.iso", L"D:\\WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW.iso",
                                L"Z:\\home\\\u00e9t\u00e9\\\u00c9\u00c9\u00c9\u00c9\u00c9\u00c9\u00c9\u00c9\u00c9\u00c9\u00c9\u00c9\u00c9\u00c9\u00c9\u00c9\u00c9\u00c9\u00c9\u00c9.iso"}) {
        g_state.disc_image_path = path;
        ui.frame();
        ui.frame();
        std::vector<const SeenItem*> boxes = ui.find_all_raw("##box");
        ASSERT_FALSE(boxes.empty());
        lefts.push_back(boxes.front()->rect.Min.x);
        EXPECT_LE(boxes.front()->rect.Max.x, ui.width) << "inside the window";
    }
    EXPECT_EQ(lefts[0], lefts[1]);
    EXPECT_EQ(lefts[0], lefts[2]);
}

TEST_F(Pages, TheBannerFadingInMovesNothingOnThePage) {
    auto rects = [&] {
        ui.frame();
        std::map<std::string, ImRect> seen;
        for (const auto& [id, item] : ui.items)
            if (item.frame == ui.frame_number)
                seen[item.raw_label + "#" + std::to_string(id)] = item.rect;
        return seen;
    };
    g_state.banner_pending = true;
    std::map<std::string, ImRect> pending = rects();
    g_state.banner_pending = false;
    g_state.banner_arrived_at = ui.time;
    std::map<std::string, ImRect> fading = rects();
    g_state.banner_arrived_at = -1e9;
    std::map<std::string, ImRect> shown = rects();
    ASSERT_TRUE(ui.visible("Select disc..."));
    ASSERT_EQ(pending.size(), shown.size());
    ASSERT_EQ(fading.size(), shown.size());
    for (const auto& [key, rect] : shown) {
        ASSERT_TRUE(pending.count(key)) << key;
        EXPECT_EQ(pending[key].Min.x, rect.Min.x) << key;
        EXPECT_EQ(pending[key].Min.y, rect.Min.y) << key;
        EXPECT_EQ(fading[key].Max.y, rect.Max.y) << key;
    }
}

TEST_F(Pages, NavigationChangesThePageAndFollowsTheMode) {
    std::vector<const SeenItem*> entries = ui.find_all_raw("nav");
    ASSERT_EQ(entries.size(), 6u);
    ui.click_at(entries[4]->rect.GetCenter());
    EXPECT_EQ(g_state.page, Page::controls);
    entries = ui.find_all_raw("nav");
    ASSERT_EQ(entries.size(), 6u);
    ui.click_at(entries[1]->rect.GetCenter());
    EXPECT_EQ(g_state.page, Page::graphics);
    EXPECT_TRUE(ui.visible("Reset to 100%"));  // the Graphics page is drawn

    g_state.mode = SwitchInstaller;
    ui.frame();
    entries = ui.find_all_raw("nav");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_FLOAT_EQ(entries[1]->rect.Min.y, 170.0f);  // About right under Install
    ui.click_at(entries[1]->rect.GetCenter());
    EXPECT_EQ(g_state.page, Page::about);

    {
        std::lock_guard<std::mutex> lock(g_state.release_mutex);
        g_state.latest_version = "v9.9.9";
    }
    ui.frame();
    EXPECT_EQ(ui.find_all_raw("nav").size(), 3u);
    ASSERT_TRUE(ui.click("See what's new"));
    EXPECT_EQ(g_state.page, Page::update);
}

TEST_F(Pages, QuickSettingChangesTheFieldAndMarksItDirty) {
    std::vector<const SeenItem*> boxes = ui.find_all_raw("##box");
    ASSERT_EQ(boxes.size(), 4u);  // screen, window, frame rate, counter
    ImRect screen = boxes[0]->rect;
    ui.click_at(ImVec2(screen.Min.x + screen.GetWidth() * 0.8f, screen.GetCenter().y));  // forward
    EXPECT_EQ(g_state.game_settings.screen, 1);
    EXPECT_TRUE(g_state.settings_dirty);
    ui.click_at(ImVec2(screen.Min.x + screen.GetWidth() * 0.1f, screen.GetCenter().y));  // back
    ui.click_at(ImVec2(screen.Min.x + screen.GetWidth() * 0.1f, screen.GetCenter().y));  // back, wraps
    EXPECT_EQ(g_state.game_settings.screen, 3);

    boxes = ui.find_all_raw("##box");
    ASSERT_EQ(boxes.size(), 4u);
    ImRect rate = boxes[2]->rect;
    ui.click_at(ImVec2(rate.Min.x + rate.GetWidth() * 0.1f, rate.GetCenter().y));  // 60 -> 45
    EXPECT_EQ(g_state.game_settings.pc_fps, 45);
    // The same field on the Graphics page shows the Play page's change.
    g_state.page = Page::graphics;
    ui.height = 1400;  // the whole Graphics page in view
    ui.frame();
    boxes = ui.find_all_raw("##box");
    ASSERT_EQ(boxes.size(), 3u);  // screen2, window2, fr2
    ImRect rate2 = boxes[2]->rect;
    ui.click_at(ImVec2(rate2.Min.x + rate2.GetWidth() * 0.9f, rate2.GetCenter().y));  // 45 -> 60
    EXPECT_EQ(g_state.game_settings.pc_fps, 0);
}

TEST_F(Pages, SelectDiscFillsThePathAndEnablesInstall) {
    ui.frame();
    const SeenItem* install = ui.find("INSTALL AND PLAY");
    ASSERT_NE(install, nullptr);
    EXPECT_TRUE(install->disabled);
    std::filesystem::path folder = fresh_test_folder("zb pages disc");
    write_disc(folder / "game.iso", "K4WM2T");
    const std::wstring game = utf8_to_utf16((folder / "game.iso").string());
    shell_stand_in().next_pick = game;
    ASSERT_TRUE(ui.click("Select disc..."));
    EXPECT_EQ(g_state.disc_image_path, game);
    EXPECT_EQ(ui.disabled("INSTALL AND PLAY"), 0);
    shell_stand_in().next_pick.clear();  // cancelled: the path stays
    ui.click("Select disc...");
    EXPECT_EQ(g_state.disc_image_path, game);
    // No PowerShell natively: the click reports the failed start.
    ASSERT_TRUE(ui.click("INSTALL AND PLAY"));
    EXPECT_EQ(g_state.setup_state.load(), Failed);
    EXPECT_EQ(g_state.status_text, "Could not start the setup (PowerShell).");
    EXPECT_TRUE(ui.visible("INSTALL AND PLAY"));
}

TEST_F(Pages, RebuildNowNeedsADiscAndAnIdleLauncher) {
    NativePort port;
    port.make_marker();
    g_state.game_built = true;
    ui.frame();
    ASSERT_TRUE(ui.visible("Rebuild now"));
    ui.click("Rebuild now");  // no disc in baserom: nothing happens
    EXPECT_TRUE(port.marker());
    EXPECT_EQ(g_state.setup_state.load(), Idle);

    g_state.disc_in_baserom = true;
    g_state.baserom_disc_path = L"/port/baserom/game.iso";
    g_state.game_process.handle = &g_state;  // the game runs
    g_state.game_process.finished = false;
    ui.frame();
    ui.click("Rebuild now");
    EXPECT_TRUE(port.marker());
    EXPECT_EQ(g_state.setup_state.load(), Idle);

    g_state.game_process.finished = true;
    ui.frame();
    ui.click("Rebuild now");
    EXPECT_FALSE(port.marker());                         // deleted before the start
    EXPECT_EQ(g_state.setup_state.load(), Failed);       // the start was tried (no PowerShell here)
    ui.frame();
    EXPECT_FALSE(ui.visible("Rebuild now"));
}

TEST_F(Pages, StopIsEnabledOnlyWhileBusy) {
    for (Page page : {Page::play, Page::graphics, Page::about}) {
        g_state.page = page;
        ui.frame();
        ASSERT_NE(ui.find("Stop"), nullptr);
        EXPECT_EQ(ui.disabled("Stop"), 1);
    }
    g_state.setup_process.handle = &g_state;
    g_state.setup_process.finished = false;
    ui.frame();
    EXPECT_EQ(ui.disabled("Stop"), 0);
    g_state.setup_process.finished = true;
    g_state.game_process.handle = &g_state;
    g_state.game_process.finished = false;
    ui.frame();
    EXPECT_EQ(ui.disabled("Stop"), 0);
}

TEST_F(Pages, AboutPageLinksAndRebuild) {
    NativePort port;
    g_state.page = Page::about;
    ui.frame();
    EXPECT_EQ(ui.disabled("Rebuild the game"), 1);
    ui.click("Project page");
    ui.click("Report a problem");
    ui.click("Open the game folder");
    ASSERT_EQ(shell_stand_in().opened.size(), 3u);
    EXPECT_EQ(shell_stand_in().opened[0], L"https://github.com/tarnwick/zarvel-brimlet-recomp");
    // The new-issue page with a title and the summary filled in.
    std::wstring report = shell_stand_in().opened[1];
    EXPECT_EQ(report.rfind(L"https://github.com/tarnwick/zarvel-brimlet-recomp/issues/new?title=A%20problem", 0), 0u)
        << utf16_to_utf8(report);
    EXPECT_NE(report.find(L"&body=Launcher%20"), std::wstring::npos);
    EXPECT_NE(report.find(L"Please%20attach%20the%20support%20file"), std::wstring::npos);
    EXPECT_EQ(shell_stand_in().opened[2], port_folder());
    // The address stays in sight with "Copy address" (a Proton prefix often has no browser).
    ui.frame();
    EXPECT_TRUE(ui.shows("https://github.com/tarnwick/zarvel-brimlet-recomp/issues/new?title=")) << ui.text;
    ASSERT_TRUE(ui.click("Copy address"));
    EXPECT_EQ(std::string(ImGui::GetClipboardText()), utf16_to_utf8(report));
    ui.frame();
    EXPECT_TRUE(ui.visible("Copied"));
    g_state.disc_in_baserom = true;
    port.make_marker();
    ui.frame();
    ASSERT_TRUE(ui.click("Rebuild the game"));
    EXPECT_EQ(g_state.page, Page::play);
    EXPECT_FALSE(port.marker());
}

TEST_F(Pages, SaveASupportFileWritesItAndSaysWhere) {
    NativePort port;
    g_state.page = Page::about;
    append_log_line(g_state.log, "ERROR: the disc could not be read");
    ui.frame();
    ASSERT_TRUE(save_support_file_and_wait(ui));
    ASSERT_TRUE(ui.shows("Saved support\\support-")) << ui.text;
    std::vector<std::filesystem::path> files;
    for (auto& entry : std::filesystem::directory_iterator(port.root / "support"))
        files.push_back(entry.path());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].filename().string().rfind("support-", 0), 0u);
    std::string text = whole_file(files[0]);
    EXPECT_NE(text.find("ERROR: the disc could not be read\r\n"), std::string::npos);
    EXPECT_NE(text.find("== saves\\settings.ini\r\n"), std::string::npos);
    ASSERT_TRUE(ui.click("Open the support folder"));
    EXPECT_EQ(shell_stand_in().opened.back(), port_folder() + L"\\support");
    clear_log(g_state.log);
}

TEST_F(Pages, ASupportFileThatCannotBeWrittenSaysSo) {
    NativePort port;
    std::ofstream(port.root / "support") << "a file where the folder goes";
    g_state.page = Page::about;
    ui.frame();
    ASSERT_TRUE(save_support_file_and_wait(ui));
    EXPECT_TRUE(ui.shows("Could not write support\\support-")) << ui.text;
    EXPECT_FALSE(ui.visible("Open the support folder"));
    EXPECT_EQ(whole_file(port.root / "support"), "a file where the folder goes");
}

// After a crash: the Play page's line and its button, which opens the
// support folder and ends the notice (its marker goes too).
TEST_F(Pages, TheCrashNoticeEndsWhenTheSupportFolderIsOpened) {
    NativePort port;
    std::filesystem::create_directories(port.root / "support");
    std::ofstream(port.root / "support" / "crash_unseen") << "";
    g_state.page = Page::play;
    g_state.frame_count = 1;  // the notice is taken up after the first frame
    crash_notice_frame();
    ui.frame();
    EXPECT_TRUE(ui.shows("The launcher closed unexpectedly last time. A report is in support\\."));
    // Beside the folder: the report page, its address then shown to copy.
    ASSERT_TRUE(ui.click("Report a problem"));
    ASSERT_EQ(shell_stand_in().opened.size(), 1u);
    EXPECT_EQ(shell_stand_in().opened[0].rfind(L"https://github.com/tarnwick/zarvel-brimlet-recomp/issues/new?", 0), 0u);
    ui.frame();
    EXPECT_TRUE(ui.visible("Copy address"));
    ASSERT_TRUE(ui.click("Open the support folder"));
    EXPECT_EQ(shell_stand_in().opened.back(), port_folder() + L"\\support");
    EXPECT_FALSE(std::filesystem::exists(port.root / "support" / "crash_unseen"));
    ui.frame();
    EXPECT_FALSE(ui.shows("closed unexpectedly"));

    // Dismiss ends it too, opening nothing; the report stays for the support file.
    std::ofstream(port.root / "support" / "crash_unseen") << "";
    std::ofstream(port.root / "support" / "crash-20270102-101010.txt") << "Exception code: 0xC0000005\r\n";
    crash_notice_frame();
    ui.frame();
    ASSERT_TRUE(ui.shows("closed unexpectedly"));
    size_t opened = shell_stand_in().opened.size();
    ASSERT_TRUE(ui.click("Dismiss"));
    ui.frame();
    EXPECT_FALSE(ui.shows("closed unexpectedly"));
    EXPECT_EQ(shell_stand_in().opened.size(), opened);
    EXPECT_FALSE(std::filesystem::exists(port.root / "support" / "crash_unseen"));
    EXPECT_TRUE(std::filesystem::exists(port.root / "support" / "crash-20270102-101010.txt"));
    g_state.frame_count = 0;
}

TEST_F(Pages, CopyLogPutsEveryLineOnTheClipboard) {
    g_state.setup_state = Failed;
    for (const char* line : {"== 1/7 Checking the disc image", "ERROR: disc image not found: D:\\a b.iso"})
        append_log_line(g_state.log, line);
    ui.frame();
    ASSERT_TRUE(ui.click("Copy log"));
    EXPECT_STREQ(ImGui::GetClipboardText(),
                 "== 1/7 Checking the disc image\r\nERROR: disc image not found: D:\\a b.iso\r\n");
    ui.frame();
    EXPECT_TRUE(ui.visible("Copied"));
    for (int i = 0; i < 130; ++i)  // 2 s of frames at 60 a second
        ui.frame();
    EXPECT_TRUE(ui.visible("Copy log"));
    g_state.setup_state = Idle;
    clear_log(g_state.log);
}

TEST_F(Pages, GraphicsPageWidgets) {
    g_state.page = Page::graphics;
    g_state.game_settings.screen = 0;
    g_state.game_settings.hud_stretch = 1;
    ui.frame();
    EXPECT_FALSE(ui.visible("Stretch the HUD and menus to 16:9"));
    g_state.game_settings.screen = 1;
    ui.frame();
    ASSERT_TRUE(ui.click("Stretch the HUD and menus to 16:9"));
    EXPECT_EQ(g_state.game_settings.hud_stretch, 0);
    EXPECT_TRUE(g_state.settings_dirty);
    g_state.settings_dirty = false;
    ASSERT_TRUE(ui.click("Reset to 100%"));  // already 100: dirty all the same
    EXPECT_EQ(g_state.game_settings.fov, 100);
    EXPECT_TRUE(g_state.settings_dirty);
    g_state.page = Page::game;
    ui.frame();
    ASSERT_TRUE(ui.click("Glimmerstone gear in the shop (Super Zarvel)"));
    EXPECT_EQ(g_state.game_settings.glimmerstone_shop, 1);
}

TEST_F(Pages, TypedSliderValuesAreClamped) {
    g_state.page = Page::graphics;
    ui.frame();
    struct Case {
        const char* slider;
        const char* typed;
        int32_t GameSettings::*field;
        int32_t expected;
    };
    const Case cases[] = {
        {"##fov", "500", &GameSettings::fov, 130},
        {"##fov", "-7", &GameSettings::fov, 80},
        {"##sharp", "250", &GameSettings::sharpness, 100},
    };
    for (const Case& c : cases) {
        std::vector<const SeenItem*> sliders = ui.find_all_raw(c.slider);
        ASSERT_EQ(sliders.size(), 1u) << c.slider;
        // Ctrl+click turns the slider into a text box with its value selected.
        ImGuiIO& io = ImGui::GetIO();
        io.AddKeyEvent(ImGuiMod_Ctrl, true);
        ui.click_at(sliders[0]->rect.GetCenter());
        io.AddKeyEvent(ImGuiMod_Ctrl, false);
        ui.frame();
        io.AddInputCharactersUTF8(c.typed);
        ui.frame();
        ui.press_key(ImGuiKey_Enter);
        EXPECT_EQ(g_state.game_settings.*c.field, c.expected) << c.slider << " " << c.typed;
    }
}

TEST_F(Pages, LookAgainWithUnsavedChangesTakesTheFileAndKeepsTheFlag) {
    NativePort port;
    std::filesystem::create_directories(port.root / "mods" / "alpha");
    std::filesystem::create_directories(port.root / "mods" / "beta");
    std::ofstream(port.root / "mods" / "mods.ini") << "beta\n#alpha\n";
    scan_mods();
    ASSERT_EQ(g_state.mod_list.size(), 2u);
    g_state.page = Page::mods;
    ui.frame();
    std::vector<const SeenItem*> boxes = ui.find_all_raw("##on");
    ASSERT_EQ(boxes.size(), 2u);
    ui.click_at(boxes[0]->rect.GetCenter());  // beta off: an edit not saved yet
    ASSERT_FALSE(g_state.mod_list[0].enabled);
    ASSERT_TRUE(g_state.mods_dirty);

    ASSERT_TRUE(ui.click("Look again"));
    // The file wins over the edit, and the edit is not written first.
    ASSERT_EQ(g_state.mod_list.size(), 2u);
    EXPECT_EQ(g_state.mod_list[0].folder, "beta");
    EXPECT_TRUE(g_state.mod_list[0].enabled);
    EXPECT_EQ(g_state.mod_list[1].folder, "alpha");
    EXPECT_FALSE(g_state.mod_list[1].enabled);
    EXPECT_TRUE(g_state.mods_dirty);  // the flag stays: the next save writes the list as shown
    std::ifstream file(port.root / "mods" / "mods.ini");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), "beta\n#alpha\n");
    g_state.mod_list.clear();
    g_state.mods_dirty = false;
}

TEST_F(Pages, OpenTheSavesFolderMakesItFirst) {
    NativePort port;
    g_state.page = Page::game;
    ui.frame();
    ASSERT_FALSE(std::filesystem::exists(port.root / "saves"));
    ASSERT_TRUE(ui.click("Open the saves folder"));
    EXPECT_TRUE(std::filesystem::is_directory(port.root / "saves"));
    ASSERT_EQ(shell_stand_in().opened.size(), 1u);
    EXPECT_EQ(shell_stand_in().opened[0], port_folder() + L"\\saves");
}

// A failed build shows its error whole (the log's lines are cut at its
// edge) and opens setup.log, where the footer points.
TEST_F(Pages, AFailedBuildShowsItsErrorWholeAndOpensSetupLog) {
    NativePort port;
    std::string error = "ERROR: the files could not be extracted from C:\\users\\dechamps\\Games\\Zarvel Brimlet "
                        "[USA]\\disc images\\ZarvelBrimlet (USA) (En,Fr,De).iso: the disc image is cut short";
    {
        std::lock_guard<std::mutex> lock(g_state.log.log_mutex);
        g_state.log.lines = {"== 3/7 Extracting the disc", error, "Setup failed."};
    }
    g_state.setup_state = Failed;
    g_state.status_text = "The install failed: see the messages above (setup.log has all of them).";
    ui.width = 1280;
    ui.height = 800;
    ui.frame();
    EXPECT_TRUE(ui.shows("the disc image is cut short")) << "the error line was cut";
    EXPECT_FALSE(ui.visible("Open setup.log")) << "no setup.log yet";
    std::ofstream(port.root / "setup.log") << error << "\r\n";
    ui.frame();
    ASSERT_TRUE(ui.click("Open setup.log"));
    ASSERT_EQ(shell_stand_in().opened.size(), 1u);
    EXPECT_EQ(shell_stand_in().opened[0], port_folder() + L"\\setup.log");
    // On another page the footer points back to the Play page.
    g_state.page = Page::about;
    ui.frame();
    EXPECT_TRUE(ui.shows("The install failed: its messages are on the Play page."));
    EXPECT_FALSE(ui.shows("see the messages above"));
}

// A damaged memory card is noticed on the Play page, which offers the newest
// backup whose card is sound.
TEST_F(Pages, ADamagedCardIsNoticedAndTheNewestSoundBackupOffered) {
    NativePort port;
    std::filesystem::path backups = port.root.parent_path() / (port.root.filename().string() + " backups");
    setenv("ZB_SAVE_BACKUPS", backups.c_str(), 1);
    std::filesystem::create_directories(port.root / "saves");
    std::string sound(512 * 1024, '\x11');
    std::ofstream(port.root / "saves" / "card_a.raw", std::ios::binary) << sound;
    ASSERT_TRUE(back_up_before("before a build").made);
    std::ofstream(port.root / "saves" / "card_a.raw", std::ios::binary) << std::string(700, '\x22');
    ASSERT_TRUE(back_up_before("before the game started").made);  // a damaged card backed up too: never offered
    std::ofstream(port.root / "saves" / "card_a.raw", std::ios::binary) << std::string(100, '\x33');
    check_game_folder();  // the launcher reads the card's size with the folder's facts
    g_state.game_built = g_state.disc_in_baserom = true;
    ui.frame();
    EXPECT_TRUE(ui.shows("The memory card saves\\card_a.raw looks damaged (100 bytes: not a memory card's size)."));
    ASSERT_TRUE(ui.click("Restore the newest sound backup"));
    EXPECT_TRUE(ui.shows("(before a build)?")) << ui.text;
    ui.frame();  // the question's box takes its size and place
    ASSERT_TRUE(ui.click("Restore"));
    EXPECT_TRUE(read_whole_file(utf8_to_utf16((port.root / "saves" / "card_a.raw").string())) == sound)
        << g_state.backup_note;
    ui.frame();
    EXPECT_FALSE(ui.shows("looks damaged"));
    unsetenv("ZB_SAVE_BACKUPS");
    std::filesystem::remove_all(backups);
}

// With the mouse, Export saves... and Import saves... open the Windows
// dialogs (a folder, a zip); their choices export and import as the finder's
// do, and a cancelled dialog does nothing.
TEST_F(Pages, ExportAndImportByMouseGoThroughTheWindowsDialogs) {
    NativePort port;
    std::filesystem::path backups = port.root.parent_path() / (port.root.filename().string() + " backups");
    std::filesystem::path stick = port.root.parent_path() / (port.root.filename().string() + " stick [\xC3\xA9]");
    std::filesystem::create_directories(stick);
    setenv("ZB_SAVE_BACKUPS", backups.c_str(), 1);
    std::filesystem::create_directories(port.root / "saves");
    std::ofstream(port.root / "saves" / "card_a.raw", std::ios::binary) << std::string(512 * 1024, '\x11');
    g_state.page = Page::game;
    ui.frame();
    ASSERT_TRUE(ui.click("Export saves..."));  // cancelled: nothing written
    EXPECT_TRUE(std::filesystem::is_empty(stick));
    shell_stand_in().next_folder = utf8_to_utf16(stick.string());
    ASSERT_TRUE(ui.click("Export saves..."));
    ui.frame();
    EXPECT_EQ(shell_stand_in().picker_titles.back(), L"Choose where the saves go");
    ASSERT_FALSE(std::filesystem::is_empty(stick)) << g_state.backup_note;
    std::filesystem::path zip = std::filesystem::directory_iterator(stick)->path();
    EXPECT_TRUE(ui.shows("Saves exported to ")) << ui.text;

    std::ofstream(port.root / "saves" / "card_a.raw", std::ios::binary) << std::string(512 * 1024, '\x22');
    shell_stand_in().next_pick = utf8_to_utf16(zip.string());
    ASSERT_TRUE(ui.click("Import saves..."));
    ui.frame();
    EXPECT_EQ(shell_stand_in().picker_titles.back(), L"Saves to import (a zip made by Export saves...)");
    EXPECT_TRUE(read_whole_file(utf8_to_utf16((port.root / "saves" / "card_a.raw").string())) ==
                std::string(512 * 1024, '\x11'))
        << g_state.backup_note;
    EXPECT_TRUE(ui.shows("Imported the saves of ")) << ui.text;
    shell_stand_in() = ShellStandIn();
    g_state.backup_note.clear();
    unsetenv("ZB_SAVE_BACKUPS");
    std::filesystem::remove_all(backups);
    std::filesystem::remove_all(stick);
}
