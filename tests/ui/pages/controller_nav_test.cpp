// Driving the launcher with a controller: pad readings go through the shared
// reader into Dear ImGui's input queue, as in the real frame loop.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "base/paths.h"
#include "base/platform.h"
#include "config/button_map.h"
#include "disc/disc_check.h"
#include "pads/controllers.h"
#include "state/disc_choice.h"
#include "state/launcher_state.h"
#include "state/saved_files.h"
#include "state/setup_run.h"
#include "tests/helpers/disc_fixture.h"
#include "tests/helpers/test_folder.h"
#include "tests/ui/pages/ui_driver.h"
#include "ui/input_capture.h"
#include "ui/pad_navigation.h"
#include "ui/page_shell.h"
#include "ui/questions.h"
#include "ui/focus_road.h"
#include "ui/finder.h"
#include "ui/shell_actions.h"
#include "state/backup_duties.h"
#include "state/save_backups.h"
#include "hashes/sha256.h"
#include "update/download_apply.h"
#include "state/folder_status.h"

namespace {

const uint32_t up = 0x0001, down = 0x0002, left = 0x0004, right = 0x0008;
const uint32_t lb = 0x0100, rb = 0x0200, a = 0x1000, b = 0x2000;

PadReading pads[4];
bool connected[4];

bool fake_pads(int index, PadReading* reading) {
    if (!connected[index])
        return false;
    *reading = pads[index];
    return true;
}

struct ControllerNav : testing::Test {
    UiDriver ui;
    PadReader saved_reader = nullptr;
    void SetUp() override {
        reset_ui_state();
        reset_bindings();
        g_state.capture_row = -1;
        for (int i = 0; i < 4; ++i) {
            pads[i] = PadReading();
            connected[i] = i == 0;
        }
        saved_reader = set_pad_reader(fake_pads);
        reset_pad_poller();
        reset_pad_navigation();
        ui.frame();
    }
    void TearDown() override {
        set_pad_reader(saved_reader);
        g_state.capture_row = -1;
        reset_ui_state();
    }
    void hold(uint32_t buttons) {
        pads[0].word = buttons;
        ui.frame();
    }
    void press(uint32_t button) {
        hold(button);
        hold(0);
    }
    void stick_down() {
        pads[0].stick_y = -30000;
        ui.frame();
        pads[0].stick_y = 0;
        ui.frame();
    }
    // Presses `button` until the focused item's label satisfies `wanted`.
    template <typename Wanted>
    bool move_until(uint32_t button, Wanted wanted, int limit = 30) {
        for (int i = 0; i < limit && !wanted(focused()); ++i) {
            press(button);
        }
        return wanted(focused());
    }
    static bool ends_with(const std::string& text, const std::string& tail) {
        return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
    }
    std::string focused() const {
        auto found = ui.items.find(GImGui->NavId);
        return found == ui.items.end() || found->second.frame != ui.frame_number ? "" : found->second.raw_label;
    }
};

}  // namespace

TEST_F(ControllerNav, FromAFreshStartEveryPageAndPlayWithoutAMouse) {
    g_state.game_built = g_state.disc_in_baserom = true;
    ui.frame();
    const char* page_marker[] = {"READY CHECK", "SCREEN", "UNLOCKS", "INSTALLED MODS", "BUTTONS",
                                 "ZARVEL BRIMLET NATIVE PORT"};
    for (int page = 1; page <= 5; ++page) {
        press(rb);
        ASSERT_EQ(g_state.page, (Page)page);
        EXPECT_TRUE(ui.shows(page_marker[page])) << page;
    }
    press(rb);
    EXPECT_EQ(g_state.page, Page::play);  // wraps round
    press(lb);
    EXPECT_EQ(g_state.page, Page::about);
    press(rb);
    ASSERT_EQ(g_state.page, Page::play);
    EXPECT_TRUE(ui.shows(page_marker[0]));

    // The left stick moves focus as the D-pad does (the page's first control has it).
    ImGuiID before = GImGui->NavId;
    stick_down();
    EXPECT_NE(GImGui->NavId, before);
    EXPECT_NE(focused(), "nav");
    EXPECT_TRUE(GImGui->NavCursorVisible);  // the focus frame shows
    ASSERT_TRUE(move_until(down, [](const std::string& label) { return label == "PLAY"; }));
    EXPECT_TRUE(g_state.status_text.empty());
    press(a);
    // start_game ran: there is no game exe here, so it reports that.
    EXPECT_EQ(g_state.status_text, "Could not start the game.");
}

TEST_F(ControllerNav, OnANintendoPadTheButtonPrintedAConfirms) {
    // Nintendo prints A on the right button (SDL's east, the word's B bit).
    g_state.game_built = g_state.disc_in_baserom = true;
    follow_pad_style(PadStyle::nintendo);
    ui.frame();
    auto on_play = [](const std::string& label) { return label == "PLAY"; };
    ASSERT_TRUE(move_until(down, on_play));
    press(b);
    EXPECT_EQ(g_state.status_text, "Could not start the game.");
    g_state.status_text.clear();
    press(a);  // the bottom button, printed B: backs out, presses nothing
    EXPECT_TRUE(g_state.status_text.empty());
    EXPECT_NE(focused(), "PLAY");

    follow_pad_style(PadStyle::xbox);
    ASSERT_TRUE(move_until(down, on_play));
    press(b);
    EXPECT_TRUE(g_state.status_text.empty()) << "B backs out again";
    ASSERT_TRUE(move_until(down, on_play));
    press(a);
    EXPECT_EQ(g_state.status_text, "Could not start the game.");
}

TEST_F(ControllerNav, ControlsCaptureStartsWithAAndTheCapturedButtonNeverMovesFocus) {
    for (int i = 0; i < 4; ++i)
        press(rb);
    ASSERT_EQ(g_state.page, Page::controls);
    ASSERT_TRUE(move_until(down, [](const std::string& label) { return ends_with(label, "###box"); }));
    press(right);  // keyboard box -> controller box of the same row
    ImGuiID box = GImGui->NavId;
    ASSERT_TRUE(ends_with(focused(), "###box"));

    hold(a);
    ASSERT_GE(g_state.capture_row, 0);
    EXPECT_TRUE(g_state.capture_is_pad);
    int row = g_state.capture_row;
    hold(0);
    EXPECT_EQ(g_state.capture_row, row);  // the release of A is not a press

    hold(down);  // a navigation button, captured and nothing else
    EXPECT_EQ(g_state.capture_row, -1);
    EXPECT_EQ(g_state.pad_bindings[row], "dpdown");
    EXPECT_EQ(GImGui->NavId, box);
    hold(0);
    EXPECT_EQ(GImGui->NavId, box);

    press(a);  // a new wait, on the same box
    ASSERT_EQ(g_state.capture_row, row);
    for (int i = 0; i < 5; ++i)
        hold(a);  // captured, then held: it does not start the wait again
    EXPECT_EQ(g_state.pad_bindings[row], "a");
    EXPECT_EQ(g_state.capture_row, -1);
    hold(0);
    EXPECT_EQ(GImGui->NavId, box);
    EXPECT_EQ(g_state.page, Page::controls);

    // The keyboard box: Enter starts the wait, the arrow it captures stays put.
    press(left);
    ImGuiID key_box = GImGui->NavId;
    ASSERT_NE(key_box, box);
    ui.press_key(ImGuiKey_Enter);
    ASSERT_EQ(g_state.capture_row, row);
    EXPECT_FALSE(g_state.capture_is_pad);
    ui.press_key(ImGuiKey_DownArrow);
    EXPECT_EQ(g_state.capture_row, -1);
    EXPECT_EQ(g_state.key_bindings[row], "Down");
    EXPECT_EQ(GImGui->NavId, key_box);
    ui.press_key(ImGuiKey_DownArrow);  // no wait now: the arrow moves focus again
    EXPECT_NE(GImGui->NavId, key_box);
}

TEST_F(ControllerNav, BClosesAnOpenComboAndTheShouldersWaitForIt) {
    g_state.mode = SwitchInstaller;
    g_state.sd_candidates = {L"E:\\", L"F:\\"};
    g_state.sd_root = L"E:\\";
    ui.frame();
    // The combo reports no label: it is the item just left of "Refresh".
    const SeenItem* refresh = ui.find("Refresh");
    ASSERT_NE(refresh, nullptr);
    ImGuiID combo = 0;
    for (const auto& entry : ui.items)
        if (entry.second.frame == ui.frame_number && entry.second.rect.Max.x < refresh->rect.Min.x &&
            entry.second.rect.Min.y == refresh->rect.Min.y)
            combo = entry.first;
    ASSERT_NE(combo, 0u);
    for (int i = 0; i < 30 && GImGui->NavId != combo; ++i)
        press(down);
    ASSERT_EQ(GImGui->NavId, combo);
    press(a);
    ASSERT_TRUE(ui.visible("F:\\  (Switch SD card)"));  // the list is open
    press(rb);
    EXPECT_EQ(g_state.page, Page::play);  // no page change under an open list
    press(b);
    EXPECT_FALSE(ui.visible("F:\\  (Switch SD card)"));
    EXPECT_EQ(g_state.sd_root, L"E:\\");
    EXPECT_EQ(GImGui->NavId, combo);
    press(rb);
    EXPECT_EQ(g_state.page, Page::about);  // Install -> About
}

TEST_F(ControllerNav, TheDpadStepsAFocusedSelectorInPlace) {
    g_state.page = Page::graphics;
    ui.frame();
    ASSERT_TRUE(move_until(down, [](const std::string& label) { return label == "##box"; }));
    ImGuiID selector = GImGui->NavId;
    GameSettings before = g_state.game_settings;
    press(right);
    EXPECT_EQ(GImGui->NavId, selector);
    EXPECT_TRUE(g_state.settings_dirty);
    g_state.settings_dirty = false;
    press(left);  // and back
    EXPECT_EQ(GImGui->NavId, selector);
    EXPECT_TRUE(g_state.settings_dirty);
    EXPECT_TRUE(g_state.game_settings == before);
}

TEST_F(ControllerNav, PadsAreLeftAloneWhileTheWindowIsInTheBackground) {
    g_state.game_built = g_state.disc_in_baserom = true;
    ui.frame();
    ASSERT_TRUE(move_until(down, [](const std::string& label) { return label == "PLAY"; }));
    hold(down);  // held as the player switches to the game (PLAY is the lowest item: focus stays)
    ASSERT_TRUE(ImGui::IsKeyDown(ImGuiKey_GamepadDpadDown));
    ui.window_active = false;
    ui.frame();
    EXPECT_FALSE(ImGui::IsKeyDown(ImGuiKey_GamepadDpadDown));  // let go with the window in the background
    for (int i = 0; i < 5; ++i)
        press(a);  // pressed for the game: the launcher does nothing
    press(up);
    EXPECT_EQ(focused(), "PLAY");
    press(rb);
    EXPECT_EQ(g_state.page, Page::play);
    EXPECT_TRUE(g_state.status_text.empty());  // PLAY was never pressed
    ui.window_active = true;
    ui.frame();  // back in front with nothing held
    press(a);
    EXPECT_EQ(g_state.status_text, "Could not start the game.");
}

TEST_F(ControllerNav, ButtonsHeldAsTheWindowComesBackDoNothingUntilLetGo) {
    g_state.game_built = g_state.disc_in_baserom = true;
    ui.frame();
    ASSERT_TRUE(move_until(down, [](const std::string& label) { return label == "PLAY"; }));
    ui.window_active = false;  // the player is in the game
    ui.frame();
    // ... and quits it with A, still holding A (and RB and Up) as the launcher comes back.
    pads[0].word = a | rb | up;
    ui.window_active = true;
    for (int i = 0; i < 5; ++i)
        ui.frame();
    EXPECT_TRUE(g_state.status_text.empty());  // PLAY was not pressed
    EXPECT_EQ(g_state.page, Page::play);
    EXPECT_EQ(focused(), "PLAY");
    EXPECT_FALSE(ImGui::IsKeyDown(ImGuiKey_GamepadFaceDown));
    hold(rb);  // A and Up let go, RB still held over
    EXPECT_EQ(g_state.page, Page::play);
    hold(0);
    press(a);  // a new press works
    EXPECT_EQ(g_state.status_text, "Could not start the game.");
    press(rb);
    EXPECT_EQ(g_state.page, Page::graphics);
}

namespace {
int reads[4];
bool counting_pads(int index, PadReading*) {
    ++reads[index];
    return false;
}
}  // namespace

TEST_F(ControllerNav, NoControllerMeansNoGamepadAndFewQuestions) {
    set_pad_reader(counting_pads);
    reset_pad_navigation();
    for (int& count : reads)
        count = 0;
    for (int i = 0; i < 120; ++i)  // two seconds of frames
        ui.frame();
    EXPECT_FALSE(ImGui::GetIO().BackendFlags & ImGuiBackendFlags_HasGamepad);
    for (int count : reads)
        EXPECT_TRUE(count >= 2 && count <= 3) << count;  // once a second, not once a frame
    set_pad_reader(fake_pads);
}

TEST_F(ControllerNav, APadPluggedInIsReadAtOnceNotAfterTheEmptySlotsSecond) {
    connected[0] = false;
    reset_pad_navigation();
    ui.frame();  // slot 0 found empty: not asked again for a second
    connected[0] = true;
    press(rb);  // the pads' list has not changed: the slot is not asked yet
    EXPECT_EQ(g_state.page, Page::play);
    set_controller_view({"Test Controller"}, PadStyle::xbox);  // SDL tells of the new pad
    press(rb);
    EXPECT_EQ(g_state.page, Page::graphics);
    set_controller_view({}, PadStyle::xbox);
}

TEST(PadNavigation, ButtonsFromPads) {
    struct Case {
        const char* name;
        PadReading pad0, pad1;
        bool pad1_connected;
        NavButtons previous;
        NavButtons expected;
    };
    auto buttons = [](bool a_, bool b_, bool lb_, bool rb_, bool up_, bool down_, bool left_, bool right_) {
        NavButtons n;
        n.a = a_, n.b = b_, n.lb = lb_, n.rb = rb_, n.up = up_, n.down = down_, n.left = left_, n.right = right_;
        return n;
    };
    auto reading = [](uint32_t word, int x, int y) {
        PadReading r;
        r.word = word, r.stick_x = (int16_t)x, r.stick_y = (int16_t)y;
        return r;
    };
    NavButtons none;
    const Case cases[] = {
        {"buttons map one to one", reading(a | b | lb | rb | up | down | left | right, 0, 0), {}, false, none,
         buttons(true, true, true, true, true, true, true, true)},
        {"triggers and X/Y are not navigation", reading(0xC000 | (255u << 16) | (255u << 24), 0, 0), {}, false, none,
         none},
        {"stick past half its travel", reading(0, 20000, -20000), {}, false, none,
         buttons(false, false, false, false, false, true, false, true)},
        {"stick under half is not held", reading(0, 15000, 15000), {}, false, none, none},
        {"a held stick stays held down to a third", reading(0, -12000, 12000), {}, false,
         buttons(false, false, false, false, true, false, true, false),
         buttons(false, false, false, false, true, false, true, false)},
        {"and lets go under it", reading(0, -10000, 10000), {}, false,
         buttons(false, false, false, false, true, false, true, false), none},
        {"the extreme values", reading(0, -32768, 32767), {}, false, none,
         buttons(false, false, false, false, true, false, true, false)},
        {"a second pad adds its buttons", reading(a, 0, 0), reading(b, 0, 0), true, none,
         buttons(true, true, false, false, false, false, false, false)},
        {"a pad that is not connected adds nothing", reading(a, 0, 0), reading(b, 0, 30000), false, none,
         buttons(true, false, false, false, false, false, false, false)},
        // The D-pad held up before: the stick resting between a third and a half is not "up".
        {"a D-pad release is not kept by the stick", reading(0, 0, 12000), {}, false, none, none},
        {"the D-pad and the stick together", reading(up, 0, 12000), {}, false, none,
         buttons(false, false, false, false, true, false, false, false)},
    };
    for (const Case& c : cases) {
        PadReading readings[2] = {c.pad0, c.pad1};
        bool present[2] = {true, c.pad1_connected};
        NavButtons stick = c.previous;
        EXPECT_TRUE(nav_buttons_from_pads(readings, present, 2, &stick) == c.expected) << c.name;
    }
    // Through the feed: D-pad up, then let go with the stick at 12000; up must end.
    PadReading readings[1] = {reading(up, 0, 12000)};
    bool present[1] = {true};
    NavButtons stick;
    EXPECT_TRUE(nav_buttons_from_pads(readings, present, 1, &stick).up);
    readings[0] = reading(0, 0, 12000);
    EXPECT_FALSE(nav_buttons_from_pads(readings, present, 1, &stick).up);
}

TEST(PadNavigation, AdjacentPage) {
    std::vector<NavEntry> launcher = navigation_entries(Launcher, false);
    std::vector<NavEntry> installer = navigation_entries(SwitchInstaller, true);
    struct Case {
        const std::vector<NavEntry>* entries;
        int current, step, expected;
    } cases[] = {
        {&launcher, 0, +1, 1}, {&launcher, 5, +1, 0}, {&launcher, 0, -1, 5}, {&launcher, 3, -1, 2},
        {&installer, 0, +1, 5}, {&installer, 5, +1, 6}, {&installer, 6, +1, 0}, {&installer, 0, -1, 6},
        {&launcher, 6, +1, 0},  // a page the sidebar does not show: the first
        {&installer, 2, -1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(adjacent_page(*c.entries, (Page)c.current, c.step), (Page)c.expected) << c.current << " " << c.step;
}

// A disc the build cannot use: A on the disabled INSTALL AND PLAY does
// nothing; "Build anyway" beside it is reached and pressed by the pad.
TEST_F(ControllerNav, BuildAnywayByThePad) {
    std::filesystem::path folder = fresh_test_folder("zb nav disc \xC3\xA9t\xC3\xA9");
    write_image(folder / "melee.iso", gamecube_image("GALE01"));
    choose_disc_image(utf8_to_utf16((folder / "melee.iso").string()));
    ui.frame();
    ASSERT_TRUE(ui.visible("Build anyway"));
    EXPECT_NE(ui.disabled("INSTALL AND PLAY"), 0);
    auto on_anyway = [](const std::string& label) { return label == "Build anyway"; };
    ASSERT_TRUE(move_until(down, on_anyway) || move_until(right, on_anyway));
    EXPECT_EQ(g_state.setup_state.load(), Idle) << "nothing started on the way";
    press(a);
    // start_pc_setup ran: there is no PowerShell here, so it reports that.
    EXPECT_EQ(g_state.setup_state.load(), Failed);
    EXPECT_EQ(g_state.status_text, "Could not start the setup (PowerShell).");
    std::filesystem::remove_all(folder);
}

// After a failed build, Copy log is reached and pressed without a mouse:
// with the controller's A, and again with the keyboard's Enter.
TEST_F(ControllerNav, CopyLogByControllerAndKeyboard) {
    g_state.setup_state = Failed;
    append_log_line(g_state.log, "ERROR: disc image not found");
    ui.frame();
    press(rb);
    press(lb);  // back to the page: its first control, Copy log, has the focus
    ASSERT_TRUE(move_until(down, [](const std::string& label) { return label == "Copy log###copy_log"; }));
    ImGui::SetClipboardText("");
    press(a);
    EXPECT_STREQ(ImGui::GetClipboardText(), "ERROR: disc image not found\r\n");
    EXPECT_EQ(focused(), "Copied###copy_log");  // the same item, its label changed
    ImGui::SetClipboardText("");
    ui.press_key(ImGuiKey_Enter);
    EXPECT_STREQ(ImGui::GetClipboardText(), "ERROR: disc image not found\r\n");
    g_state.setup_state = Idle;
    clear_log(g_state.log);
}

// A build is one slip of A from being lost: Stop asks first, the safe choice
// has the focus, and a stopped build says it was stopped.
TEST_F(ControllerNav, StopAsksFirstAndAStoppedBuildIsNotAFailedOne) {
    g_state.disc_image_path = L"C:\\Discs\\Zarvel Brimlet [USA] \xE6\x97\xA5.iso";
    g_state.setup_state = Running;
    g_state.setup_process.handle = &g_state;  // a build that runs
    g_state.setup_process.finished = false;
    g_state.setup_started_at = build_clock() - 12 * 60 - 5;
    ui.frame();
    ASSERT_TRUE(move_until(down, [](const std::string& label) { return label == "Stop"; }));

    press(a);
    EXPECT_TRUE(ui.shows("Stop the build? It has run 12 minutes."));
    EXPECT_EQ(focused(), "Keep building");
    press(a);  // the slip: the build goes on
    EXPECT_FALSE(ui.shows("Stop the build?"));
    EXPECT_FALSE(g_state.setup_stop_asked);
    EXPECT_EQ(focused(), "Stop");

    press(a);
    press(b);  // B backs out of the question too
    EXPECT_FALSE(ui.shows("Stop the build?"));
    EXPECT_FALSE(g_state.setup_stop_asked);

    press(a);
    ASSERT_TRUE(move_until(right, [](const std::string& label) { return label == "Stop the build"; }));
    press(a);
    EXPECT_TRUE(g_state.setup_stop_asked);
    g_state.setup_process.exit_code = 1;  // what the killed script ends with
    g_state.setup_process.finished = true;
    refresh_status();
    ui.frame();
    EXPECT_EQ(g_state.setup_state.load(), Stopped);
    EXPECT_TRUE(ui.shows("STOPPED"));
    EXPECT_FALSE(ui.shows("INSTALL FAILED"));
    EXPECT_TRUE(ui.shows("The build was stopped. INSTALL AND PLAY starts it again."));
    EXPECT_TRUE(ui.visible("INSTALL AND PLAY"));  // the road goes on: another start, or another disc
    EXPECT_TRUE(ui.visible("Select disc..."));
}

TEST_F(ControllerNav, QuitWhileABuildRunsAsksAndStopsItBeforeQuitting) {
    shell_stand_in() = ShellStandIn();
    g_state.setup_state = Running;
    g_state.setup_process.handle = &g_state;
    g_state.setup_process.finished = false;
    g_state.setup_started_at = build_clock() - 30;
    ui.frame();
    ASSERT_TRUE(ui.click("Quit"));
    EXPECT_TRUE(ui.shows("Quit and stop the build? It has run less than a minute."));
    EXPECT_EQ(shell_stand_in().quit_requests, 0);
    ASSERT_TRUE(ui.click("Keep building"));
    EXPECT_EQ(shell_stand_in().quit_requests, 0);
    EXPECT_FALSE(g_state.setup_stop_asked);

    EXPECT_FALSE(close_asked());  // the window's close box asks the same
    ui.frame();
    ASSERT_TRUE(ui.click("Stop the build and quit"));
    EXPECT_TRUE(g_state.setup_stop_asked);
    EXPECT_EQ(shell_stand_in().quit_requests, 1);

    // With no build the question is not asked.
    g_state.setup_process.finished = true;
    g_state.question = LauncherState::Question::none;
    EXPECT_TRUE(close_asked());
    ui.frame();
    ASSERT_TRUE(ui.click("Quit"));
    EXPECT_EQ(shell_stand_in().quit_requests, 2);
}

// After LB/RB (or Ctrl+Tab) the focus is on the page's first control, so the
// next D-pad press moves in the page, never down the sidebar.
TEST_F(ControllerNav, AfterAPageSwitchTheFocusIsOnThePagesFirstControl) {
    g_state.game_built = g_state.disc_in_baserom = true;
    g_state.mod_list = {{"fast_karts", "Fast karts", true}, {"hd_pack", "HD pack", true}};
    ui.frame();
    auto in_page = [&](const SeenItem& item) {
        // A control: child windows and unlabelled parts (scroll bars) are not.
        if (item.raw_label.empty() || item.raw_label.find('/') != std::string::npos)
            return false;
        return item.rect.Min.x > 221 && item.rect.Min.y >= page_area(ui.height, 1).top - 1 &&
               item.rect.Max.y <= ui.height - 64;
    };
    auto check_focus_is_first = [&](const char* how) {
        auto focused_item = ui.items.find(GImGui->NavId);
        ASSERT_NE(focused_item, ui.items.end()) << how;
        const SeenItem& item = focused_item->second;
        EXPECT_TRUE(in_page(item)) << how << ": " << item.raw_label << " page " << (int)g_state.page;
        for (const auto& other : ui.items)
            if (other.second.frame == ui.frame_number && !other.second.disabled && in_page(other.second))
                EXPECT_LE(item.rect.Min.y, other.second.rect.Min.y + 1)
                    << how << ": " << item.raw_label << " is below " << other.second.raw_label;
    };
    for (int page = 1; page <= 5; ++page) {
        press(rb);
        ASSERT_EQ(g_state.page, (Page)page);
        check_focus_is_first("RB");
        if (g_state.page == Page::mods)
            EXPECT_EQ(focused(), "##on");  // the first mod's switch: A is meant for it
        press(down);
        auto moved = ui.items.find(GImGui->NavId);
        ASSERT_NE(moved, ui.items.end());
        EXPECT_TRUE(in_page(moved->second)) << "D-pad down left the page " << page << " for "
                                            << moved->second.raw_label;
    }
    press(lb);
    check_focus_is_first("LB");
    // The keyboard: Ctrl+Tab forward, Ctrl+Shift+Tab back, Page Down / Page Up.
    g_state.page = Page::graphics;
    ui.frame();
    ImGuiIO& io = ImGui::GetIO();
    io.AddKeyEvent(ImGuiMod_Ctrl, true);
    ui.press_key(ImGuiKey_Tab);
    EXPECT_EQ(g_state.page, Page::game);
    io.AddKeyEvent(ImGuiMod_Shift, true);
    ui.press_key(ImGuiKey_Tab);
    EXPECT_EQ(g_state.page, Page::graphics);
    io.AddKeyEvent(ImGuiMod_Shift, false);
    io.AddKeyEvent(ImGuiMod_Ctrl, false);
    ui.frame();
    check_focus_is_first("Ctrl+Shift+Tab");
    // Page Down and Page Up switch pages where the page does not scroll with them.
    ui.height = 1600;
    ui.frame();
    ui.press_key(ImGuiKey_PageDown);
    EXPECT_EQ(g_state.page, Page::game);
    ui.press_key(ImGuiKey_PageUp);
    EXPECT_EQ(g_state.page, Page::graphics);
    check_focus_is_first("Page Up");
}

// The sliders move with the D-pad at once, as the "< >" selectors step.
TEST_F(ControllerNav, TheSlidersMoveWithTheDpad) {
    g_state.game_settings.fov = 100;
    g_state.game_settings.sharpness = 0;
    ui.frame();
    press(rb);  // the Graphics page, its first control focused
    ASSERT_EQ(g_state.page, Page::graphics);
    ASSERT_TRUE(move_until(down, [](const std::string& label) { return label == "##fov"; }));
    g_state.settings_dirty = false;
    press(right);
    EXPECT_EQ(g_state.game_settings.fov, 105);
    EXPECT_TRUE(g_state.settings_dirty);
    EXPECT_EQ(focused(), "##fov");  // the focus stays on the slider
    press(left);
    press(left);
    EXPECT_EQ(g_state.game_settings.fov, 95);
    g_state.game_settings.fov = 128;
    press(right);
    EXPECT_EQ(g_state.game_settings.fov, 130);  // kept within its range
    ASSERT_TRUE(move_until(down, [](const std::string& label) { return label == "##sharp"; }));
    press(left);
    EXPECT_EQ(g_state.game_settings.sharpness, 0);
    press(right);
    EXPECT_EQ(g_state.game_settings.sharpness, 5);
}

// A held A when the game ends or the page changes presses nothing: it must
// be let go and pressed again.
TEST_F(ControllerNav, AHeldAcrossTheGamesEndOrAPageChangePressesNothing) {
    g_state.game_built = g_state.disc_in_baserom = true;
    ui.frame();
    ASSERT_TRUE(move_until(down, [](const std::string& label) { return label == "PLAY"; }));
    g_state.game_process.handle = &g_state;  // the game runs; the player plays it with the pad
    g_state.game_process.finished = false;
    ui.frame();
    ImGuiID on_play = GImGui->NavId;
    press(up);
    press(left);
    EXPECT_EQ(GImGui->NavId, on_play) << "the launcher answered the game's pad";
    hold(a);
    g_state.game_process.finished = true;  // it ends under the held A
    for (int i = 0; i < 5; ++i)
        hold(a);
    EXPECT_TRUE(g_state.status_text.empty()) << "the game started again: " << g_state.status_text;
    hold(0);
    press(a);
    EXPECT_EQ(g_state.status_text, "Could not start the game.");  // a new press presses

    // The pads are closed under the game and come back after it, one with A
    // still down (SDL opens them again): that A presses nothing either.
    g_state.status_text.clear();
    g_state.game_process.finished = false;
    connected[0] = false;
    hold(0);
    g_state.game_process.finished = true;
    for (int i = 0; i < 3; ++i)
        hold(a);  // no pad yet
    connected[0] = true;
    for (int i = 0; i < 90; ++i)
        hold(a);  // back (an empty slot is asked again after a second), A down
    EXPECT_TRUE(g_state.status_text.empty()) << "a pad that came back with A down pressed: " << g_state.status_text;
    hold(0);
    press(a);
    EXPECT_EQ(g_state.status_text, "Could not start the game.");
}

// On the installer pages Up and Down read the form in order: down the left
// column a row at a time, then down the right one; nothing opens on the way.
TEST_F(ControllerNav, OnTheInstallerPageUpAndDownFollowTheColumnsInReadingOrder) {
    shell_stand_in() = ShellStandIn();
    g_state.mode = SwitchInstaller;
    g_state.sd_candidates = {L"E:\\"};
    g_state.sd_root = L"E:\\";
    ui.frame();
    ui.frame();
    ui.frame();
    ASSERT_TRUE(move_until(down, [](const std::string& label) { return label == "Select disc..."; }));
    const char* road[] = {"Select disc...",     "##sd", "Copy the disc image too", "Use my own picture",
                          "Make a HOME-screen icon"};
    ImGuiWindow* page = nullptr;
    for (ImGuiWindow* window : GImGui->Windows)
        if (std::string(window->Name).rfind("##root/page", 0) == 0)
            page = window;
    ASSERT_NE(page, nullptr);
    auto focused_name = [&] {  // the combo reports no label: known by its ID
        return GImGui->NavId == page->GetID("##sd") ? std::string("##sd") : focused();
    };
    for (size_t i = 1; i < sizeof road / sizeof *road; ++i) {
        press(down);
        EXPECT_EQ(focused_name(), road[i]) << "after " << road[i - 1];
    }
    for (size_t i = sizeof road / sizeof *road - 1; i > 0; --i) {
        press(up);
        EXPECT_EQ(focused_name(), road[i - 1]) << "up from " << road[i];
    }
    press(down);
    press(right);  // Left and Right still go along the row
    EXPECT_EQ(focused(), "Refresh");
    EXPECT_TRUE(shell_stand_in().picker_titles.empty());
    EXPECT_FALSE(finder_open());
    g_state.mode = Launcher;
}

// Three presses of A from the Game page's saves section restore the newest
// backup, and the saves as they were are backed up first.
TEST_F(ControllerNav, ThreePressesOfARestoreTheNewestBackup) {
    std::filesystem::path port = fresh_test_folder("zb restore [\xC3\xA9t\xC3\xA9]");
    std::filesystem::path backups = port.parent_path() / (port.filename().string() + " backups");
    std::filesystem::create_directories(port / "saves");
    set_port_folder(utf8_to_utf16(port.string()));
    setenv("ZB_SAVE_BACKUPS", backups.c_str(), 1);
    std::string card(512 * 1024, '\x5A');
    std::ofstream(port / "saves" / "card_a.raw", std::ios::binary) << card;
    ASSERT_TRUE(back_up_before("before the game started").made);
    std::ofstream(port / "saves" / "card_a.raw", std::ios::binary) << "damaged by a crash";

    g_state.page = Page::game;
    ui.frame();
    ASSERT_TRUE(move_until(down, [](const std::string& label) { return label == "Restore a backup..."; }));
    press(a);
    EXPECT_TRUE(ui.shows("BACKUPS OF YOUR SAVES"));
    EXPECT_TRUE(ui.shows("before the game started  \xC2\xB7  524,288 bytes  \xC2\xB7  its card differs from yours")) << ui.text;
    press(a);
    EXPECT_TRUE(ui.shows("Your saves as they are now are backed up first"));
    EXPECT_EQ(focused(), "Restore");
    press(a);
    EXPECT_TRUE(read_whole_file(utf8_to_utf16((port / "saves" / "card_a.raw").string())) == card) << g_state.backup_note;
    EXPECT_TRUE(ui.shows("Restored the backup made before the game started."));
    std::vector<SaveBackup> kept = list_save_backups(utf8_to_utf16(backups.string()));
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].manifest.why, "before a restore");  // the damaged card, should the player want it back

    // While the game runs nothing is restored.
    g_state.game_process.handle = &g_state;
    g_state.game_process.finished = false;
    ui.frame();
    EXPECT_EQ(ui.disabled("Restore a backup..."), 1);
    g_state.game_process.finished = true;
    unsetenv("ZB_SAVE_BACKUPS");
    g_state.backup_note.clear();
    std::filesystem::remove_all(port);
    std::filesystem::remove_all(backups);
}

// "Go back to <version>" by pad alone, from the About page.
TEST_F(ControllerNav, GoBackIsReachedAndPressedByPad) {
    std::filesystem::path port = fresh_test_folder("zb go back pad [\xC3\xA9]");
    std::wstring saved_port = port_folder();
    set_port_folder(utf8_to_utf16(port.string()));
    std::filesystem::create_directories(port / "build" / "update" / "previous" / "files");
    std::ofstream(port / "build" / "update" / "previous" / "files" / "VERSION") << "0.9.0\n";
    std::ofstream(port / "build" / "update" / "previous" / "manifest.txt")
        << "Zarvel Brimlet previous version\r\nversion 0.9.0\r\nkept 6 " << sha256_of("0.9.0\n") << " VERSION\r\nend\r\n";
    std::ofstream(port / "VERSION") << "1.0.0\n";
    // The Update page is in the sidebar only while a newer release is known:
    // the About page leads there, and the page's first control is "Go back".
    g_state.page = Page::about;
    ui.frame();
    auto on_about = [](const std::string& label) { return label == "Go back to 0.9.0..."; };
    // Down the sidebar into the page (its HELP row is level with the sidebar's last entries), then up.
    ASSERT_TRUE(move_until(down, on_about) || move_until(up, on_about, 10)) << focused();
    press(a);
    ui.frame();
    EXPECT_EQ(g_state.page, Page::update);
    EXPECT_EQ(focused(), "Go back to 0.9.0");
    press(a);
    for (int i = 0; i < 500 && g_state.update_state.load() == UpdateState::applying; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        finish_update();
    }
    ui.frame();
    EXPECT_EQ(g_state.update_state.load(), UpdateState::applied) << g_state.update_message;
    EXPECT_EQ(read_whole_file(utf8_to_utf16((port / "VERSION").string())), "0.9.0\n");
    g_state.update_state = UpdateState::idle;
    g_state.went_back = false;
    set_port_folder(saved_port);
    std::filesystem::remove_all(port);
}

// Saves moved to another machine by pad alone: "Export saves..." opens the
// finder at the places, the folder opened offers "Use this folder" at once;
// "Import saves..." lists the zip in that folder focused, and A puts its
// saves in place after backing up the ones there.
TEST_F(ControllerNav, SavesGoOutAndComeBackInByPad) {
    std::filesystem::path port = fresh_test_folder("zb export [\xC3\xA9t\xC3\xA9]");
    std::filesystem::path backups = port.parent_path() / (port.filename().string() + " backups");
    std::filesystem::path stick = port.parent_path() / (port.filename().string() + " USB stick \xE6\x97\xA5");
    std::filesystem::create_directories(port / "saves");
    std::filesystem::create_directories(stick);
    set_port_folder(utf8_to_utf16(port.string()));
    setenv("ZB_SAVE_BACKUPS", backups.c_str(), 1);
    std::string card(512 * 1024, '\x5A');
    std::ofstream(port / "saves" / "card_a.raw", std::ios::binary) << card;
    auto listed = [&] {
        for (int i = 0; i < 500 && finder_listing_in_progress(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ui.frame();
        ui.frame();
    };

    g_state.page = Page::game;
    ui.frame();
    ASSERT_TRUE(move_until(down, [](const std::string& label) { return label == "Export saves..."; }));
    press(a);
    ASSERT_TRUE(ui.shows("CHOOSE WHERE THE SAVES GO")) << ui.text;
    EXPECT_FALSE(ui.shows("Use the Windows dialog...")) << "opened by pad";
    browse_finder_to(utf8_to_utf16(stick.string()));  // as A on its place and folders would reach it
    listed();
    EXPECT_EQ(focused(), "Use this folder");
    press(a);
    EXPECT_FALSE(finder_open());
    std::vector<std::filesystem::path> zips;
    for (const auto& entry : std::filesystem::directory_iterator(stick))
        zips.push_back(entry.path());
    ASSERT_EQ(zips.size(), 1u) << g_state.backup_note;
    EXPECT_EQ(zips[0].extension(), ".zip");
    EXPECT_TRUE(ui.shows("Saves exported to ")) << ui.text;

    std::ofstream(port / "saves" / "card_a.raw", std::ios::binary) << "another card";
    ASSERT_TRUE(move_until(right, [](const std::string& label) { return label == "Import saves..."; }));
    press(a);
    ASSERT_TRUE(ui.shows("FIND THE SAVES TO IMPORT")) << ui.text;
    browse_finder_to(utf8_to_utf16(stick.string()));
    listed();
    EXPECT_EQ(focused(), "##entry");  // the zip, not ".."
    press(a);
    EXPECT_FALSE(finder_open());
    EXPECT_TRUE(read_whole_file(utf8_to_utf16((port / "saves" / "card_a.raw").string())) == card) << g_state.backup_note;
    EXPECT_TRUE(ui.shows("Imported the saves of " + zips[0].filename().string())) << ui.text;
    std::vector<SaveBackup> kept = list_save_backups(utf8_to_utf16(backups.string()));
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].manifest.why, "before an import");

    // While the game runs, neither.
    g_state.game_process.handle = &g_state;
    g_state.game_process.finished = false;
    ui.frame();
    EXPECT_EQ(ui.disabled("Export saves..."), 1);
    EXPECT_EQ(ui.disabled("Import saves..."), 1);
    g_state.game_process.finished = true;
    unsetenv("ZB_SAVE_BACKUPS");
    g_state.backup_note.clear();
    std::filesystem::remove_all(port);
    std::filesystem::remove_all(backups);
    std::filesystem::remove_all(stick);
}

// From a focus after the page (the footer's PLAY), too: Tab's "next" must not wrap to the sidebar.
TEST_F(ControllerNav, FromPlayInTheFooterRbStillFocusesThePagesFirstControl) {
    g_state.game_built = g_state.disc_in_baserom = true;
    ui.frame();
    ASSERT_TRUE(move_until(down, [](const std::string& label) { return label == "PLAY"; }));
    press(rb);
    press(rb);
    ASSERT_EQ(g_state.page, Page::game);
    EXPECT_EQ(focused(), "Glimmerstone gear in the shop (Super Zarvel)");
    press(down);
    EXPECT_EQ(focused(), "Restore a backup...");
}

// A disc check that ends after a failed build from that image sends the
// focus to "Select disc...", never to INSTALL AND PLAY and the same build again.
TEST_F(ControllerNav, AfterAFailedBuildTheImagesCheckLeadsToAnotherDisc) {
    g_state.disc_image_path = L"C:\\Downloads\\bad dump [1] \u00e9.iso";
    note_build_outcome(Failed, g_state.disc_image_path);
    g_state.setup_state = Failed;
    ui.frame();
    ui.frame();
    ask_focus_after_choice(FinderKind::disc);
    ui.frame();
    ui.frame();
    EXPECT_EQ(focused(), "Select disc...");
    note_build_outcome(Succeeded, g_state.disc_image_path);
    g_state.failed_build_discs.clear();
}
