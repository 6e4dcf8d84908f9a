// The launcher's own finder, driven headless: it opens from a picker pressed
// by the keyboard or a controller (a mouse click keeps the system dialog),
// focus rests on the first matching image and then on the next step, B and
// Escape leave the choice as it was, and each kind lists and applies its own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "base/paths.h"
#include "base/platform.h"
#include "state/disc_choice.h"
#include "state/folder_status.h"
#include "state/launcher_state.h"
#include "tests/helpers/disc_fixture.h"
#include "tests/helpers/test_folder.h"
#include "tests/ui/pages/ui_driver.h"
#include "ui/finder.h"
#include "ui/input_capture.h"
#include "ui/pad_navigation.h"
#include "ui/shell_actions.h"

namespace {

namespace fs = std::filesystem;

std::wstring wide(const fs::path& path) { return utf8_to_utf16(path.string()); }


PadReading pad;
bool fake_pad(int index, PadReading* reading) {
    if (index != 0)
        return false;
    *reading = pad;
    return true;
}

struct Finder : testing::Test {
    UiDriver ui;
    fs::path home;
    std::string saved_home;
    PadReader saved_reader = nullptr;

    void SetUp() override {
        home = fresh_test_folder("zb finder home");
        const char* old = getenv("HOME");
        saved_home = old ? old : "";
        setenv("HOME", home.c_str(), 1);  // the places the finder searches natively
        reset_ui_state();
        shell_stand_in() = ShellStandIn();
        pad = PadReading();
        saved_reader = set_pad_reader(fake_pad);
        reset_pad_navigation();
    }
    void TearDown() override {
        reset_ui_state();
        set_pad_reader(saved_reader);
        setenv("HOME", saved_home.c_str(), 1);
        fs::remove_all(home);
    }
    std::string focused() const {
        auto found = ui.items.find(GImGui->NavId);
        return found == ui.items.end() || found->second.frame != ui.frame_number ? "" : found->second.raw_label;
    }
    // Frames until the finder has looked everywhere (a few on this small tree).
    void until_searched() {
        ui.frame();  // the text below is this finder's
        for (int i = 0; i < 400 && !ui.shows("Looked at "); ++i) {
            ui.frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ui.frame();
        ui.frame();
    }
    void press_b() {
        pad.word = 0x2000;
        ui.frame();
        pad.word = 0;
        ui.frame();
    }
};

}  // namespace

TEST_F(Finder, TheRoadByTheKeyboardFromSelectDiscToInstallAndPlay) {
    write_disc(home / "Downloads" / "my discs \xC3\xA4" / "Zarvel.iso", "K4WM2T");
    write_disc(home / "Desktop" / "other game.iso", "GALE01");
    for (int i = 0; i < 4; ++i)
        ui.frame();
    EXPECT_EQ(focused(), "Select disc...") << "the first step has the focus from the start";
    EXPECT_TRUE(GImGui->NavCursorVisible);

    // Escape leaves the finder with the focus back on the picker.
    ui.press_key(ImGuiKey_Enter);
    ASSERT_TRUE(finder_open());
    ui.press_key(ImGuiKey_Escape);
    EXPECT_FALSE(finder_open());
    ui.frame();
    EXPECT_EQ(focused(), "Select disc...");

    ui.press_key(ImGuiKey_Enter);
    EXPECT_TRUE(finder_open());
    EXPECT_TRUE(shell_stand_in().picker_titles.empty()) << "no system dialog for the keyboard";
    until_searched();
    EXPECT_TRUE(ui.shows("FIND YOUR DISC IMAGE"));
    EXPECT_TRUE(ui.shows("Zarvel Brimlet (USA), K4WM2T, disc 1, revision 0"));
    EXPECT_TRUE(ui.shows("another game (GALE01)"));
    EXPECT_TRUE(ui.shows("my discs \xC3\xA4"));
    EXPECT_EQ(focused(), "##entry") << "the matching image has the focus";

    ui.press_key(ImGuiKey_Enter);
    EXPECT_FALSE(finder_open());
    EXPECT_EQ(g_state.disc_image_path, wide(home / "Downloads") + L"\\my discs \u00e4\\Zarvel.iso");
    EXPECT_EQ(g_state.disc_check.status, DiscStatus::fine) << g_state.disc_check.line;
    ui.frame();
    EXPECT_EQ(focused(), "INSTALL AND PLAY");
    EXPECT_EQ(ui.disabled("INSTALL AND PLAY"), 0);
}

// What players mistake for an image is listed and marked; choosing one that
// cannot be built shows its line and sends the focus back to "Select disc...",
// so one more press of A never starts a build with it.
TEST_F(Finder, AnImageTheBuildCannotUseIsMarkedAndNeverLeadsToTheBuild) {
    write_image(home / "Downloads" / "Zarvel Brimlet \xC3\xA9t\xC3\xA9.iso", gamecube_image().substr(0, 30000));
    write_image(home / "Downloads" / "Zarvel.rvz", "RVZ\x01" + std::string(300, '\0'));
    for (int i = 0; i < 4; ++i)
        ui.frame();
    ui.press_key(ImGuiKey_Enter);
    ASSERT_TRUE(finder_open());
    until_searched();
    EXPECT_TRUE(ui.shows("cut short: 30,000 bytes of 43,008 bytes"));
    EXPECT_TRUE(ui.shows("RVZ image"));
    EXPECT_NE(focused(), "##entry") << "no usable image: nothing takes the focus by itself";
    // Down to the first entry (the cut-short image, the newer of the two), then A.
    for (int i = 0; i < 12 && focused() != "##entry"; ++i)
        ui.press_key(ImGuiKey_DownArrow);
    ASSERT_EQ(focused(), "##entry");
    ui.press_key(ImGuiKey_Enter);
    EXPECT_FALSE(finder_open());
    EXPECT_EQ(g_state.disc_check.status, DiscStatus::failure);
    ui.frame();
    EXPECT_TRUE(ui.shows("This disc image is cut short")) << g_state.disc_check.line;
    EXPECT_EQ(focused(), "Select disc...");
    EXPECT_NE(ui.disabled("INSTALL AND PLAY"), 0);
    ui.press_key(ImGuiKey_Enter);  // the finder again, not the build
    EXPECT_TRUE(finder_open());
    EXPECT_EQ(g_state.setup_state.load(), Idle);
}

TEST_F(Finder, OnTheInstallerPagesTheNextUnfilledStepThenBuildAndInstall) {
    write_disc(home / "Downloads" / "Zarvel.iso", "K4WM2T");
    const struct {
        LauncherMode mode;
        bool card_found;
        const char* next;  // after the disc
    } cases[] = {
        {SwitchInstaller, false, "Other..."},
        {SwitchInstaller, true, "BUILD AND INSTALL"},
        {AndroidInstaller, false, "I accept the Android SDK License"},
    };
    for (const auto& c : cases) {
        reset_ui_state();
        g_state.mode = c.mode;
        if (c.card_found)
            g_state.sd_root = L"S:\\";
        for (int i = 0; i < 4; ++i)
            ui.frame();
        ASSERT_EQ(focused(), "Select disc...") << c.next;
        ui.press_key(ImGuiKey_Enter);
        until_searched();
        ui.press_key(ImGuiKey_Enter);  // the matching image, focused
        ui.frame();
        EXPECT_EQ(focused(), c.next);
        if (c.mode == AndroidInstaller) {
            ui.press_key(ImGuiKey_Space);  // ticks the licence
            ui.frame();
            EXPECT_TRUE(g_state.accept_android_license);
            EXPECT_EQ(focused(), "BUILD AND INSTALL");
            EXPECT_EQ(ui.disabled("BUILD AND INSTALL"), 0);
        }
    }
}

TEST_F(Finder, EscapeBAndCloseLeaveTheChoiceAsItWas) {
    write_disc(home / "Downloads" / "Zarvel.iso", "K4WM2T");
    g_state.disc_image_path = L"C:\\before.iso";
    const char* ways[] = {"Escape", "B", "Close"};
    for (const char* way : ways) {
        open_finder(FinderKind::disc);
        until_searched();
        ASSERT_TRUE(finder_open()) << way;
        if (std::string(way) == "Escape")
            ui.press_key(ImGuiKey_Escape);
        else if (std::string(way) == "B")
            press_b();
        else
            ASSERT_TRUE(ui.click("Close"));
        EXPECT_FALSE(finder_open()) << way;
        EXPECT_EQ(g_state.disc_image_path, L"C:\\before.iso") << way;
    }
}

TEST_F(Finder, AMouseClickKeepsTheSystemDialog) {
    ui.frame();
    shell_stand_in().next_pick = L"C:\\picked.iso";
    ASSERT_TRUE(ui.click("Select disc..."));
    EXPECT_FALSE(finder_open());
    EXPECT_EQ(shell_stand_in().picker_titles.size(), 1u);
    EXPECT_EQ(g_state.disc_image_path, L"C:\\picked.iso");
}

TEST_F(Finder, TheSdCardKindMarksCardsAndWarnsInsideTheFinder) {
    g_state.mode = SwitchInstaller;
    fs::create_directories(home / "Downloads" / "card" / "switch");
    fs::create_directories(home / "Downloads" / "not a card");
    open_finder(FinderKind::sd_folder);
    until_searched();
    EXPECT_TRUE(ui.shows("FIND YOUR SWITCH SD CARD"));
    EXPECT_TRUE(ui.shows("Switch SD card"));
    shell_stand_in().next_folder = wide(home / "Downloads" / "not a card");
    ASSERT_TRUE(ui.click("Use the Windows dialog..."));
    ui.frame();
    EXPECT_TRUE(finder_open());
    EXPECT_TRUE(ui.shows("That folder has no 'switch' or 'atmosphere' folder. Pick the SD card's top folder."));
    EXPECT_TRUE(shell_stand_in().warnings.empty()) << "no message box";
    EXPECT_TRUE(g_state.sd_root.empty());
    std::vector<const SeenItem*> entries = ui.find_all_raw("##entry");
    ASSERT_FALSE(entries.empty());
    ui.click_at(entries[0]->rect.GetCenter());
    EXPECT_FALSE(finder_open());
    EXPECT_EQ(g_state.sd_root, wide(home / "Downloads") + L"\\card");
}

TEST_F(Finder, PicturesAndProdKeysGoWhereTheirPickersPut) {
    write_disc(home / "Pictures" / "icon.png", "");
    write_disc(home / ".switch" / "prod.keys", "");
    const struct {
        FinderKind kind;
        std::wstring* target;
        const char* title;
        std::wstring expected;
    } cases[] = {
        {FinderKind::picture, &g_state.icon_path, "FIND A PICTURE", wide(home) + L"\\Pictures\\icon.png"},
        {FinderKind::prod_keys, &g_state.prod_keys_path, "FIND YOUR PROD.KEYS", wide(home) + L"\\.switch\\prod.keys"},
    };
    g_state.mode = SwitchInstaller;
    for (const auto& c : cases) {
        open_finder(c.kind, c.target);
        until_searched();
        EXPECT_TRUE(ui.shows(c.title));
        std::vector<const SeenItem*> entries = ui.find_all_raw("##entry");
        ASSERT_EQ(entries.size(), 1u) << c.title;
        ui.click_at(entries[0]->rect.GetCenter());
        EXPECT_EQ(*c.target, c.expected);
    }
}

TEST_F(Finder, BrowseFoldersReachesWhatTheSearchDidNot) {
    write_disc(home / "a" / "b" / "c" / "d" / "deep.iso", "K4WM2T");  // deeper than the search goes
    open_finder(FinderKind::disc);
    until_searched();
    EXPECT_FALSE(ui.shows("deep.iso"));
    ASSERT_TRUE(ui.click("Browse folders"));
    // The places that exist here: only "Your folder" (the others are missing).
    EXPECT_TRUE(ui.shows("Your folder"));
    auto click_entry = [&](size_t index) {
        std::vector<const SeenItem*> entries = ui.find_all_raw("##entry");
        if (entries.size() <= index)
            return false;
        ui.click_at(entries[index]->rect.GetCenter());
        ui.frame();
        return true;
    };
    ASSERT_TRUE(click_entry(0));
    for (const char* folder : {"a", "b", "c", "d"}) {
        EXPECT_TRUE(ui.shows(folder)) << folder;
        ASSERT_TRUE(click_entry(1)) << folder;  // entry 0 is ".."
    }
    EXPECT_TRUE(ui.shows("deep.iso"));
    ASSERT_TRUE(click_entry(0));  // ".." goes up to c
    EXPECT_TRUE(ui.shows("Folder"));
    ASSERT_TRUE(click_entry(1));  // d again
    ASSERT_TRUE(click_entry(1));  // the image
    EXPECT_FALSE(finder_open());
    EXPECT_EQ(g_state.disc_image_path, wide(home) + L"\\a\\b\\c\\d\\deep.iso");
}

// Browsing: B or Escape goes up one folder (only at the places do they leave
// the finder), the folder's path shows, the first entry has the focus frame
// from the list's first frame, and images carry the marks found ones do.
TEST_F(Finder, BrowsingGoesUpWithBAndEscapeAndMarksWhatItLists) {
    write_disc(home / "discs \xC3\xA9t\xC3\xA9" / "good.iso", "K4WM2T");
    std::ofstream(home / "discs \xC3\xA9t\xC3\xA9" / "packed.rvz") << "RVZ\x01" << std::string(4092, '\0');
    open_finder(FinderKind::disc);
    until_searched();
    ASSERT_TRUE(ui.click("Browse folders"));
    EXPECT_TRUE(ui.shows("Places and drives"));
    std::vector<const SeenItem*> entries = ui.find_all_raw("##entry");
    ASSERT_FALSE(entries.empty());
    ui.click_at(entries[0]->rect.GetCenter());  // Your folder
    ui.frame();
    entries = ui.find_all_raw("##entry");
    ASSERT_GE(entries.size(), 2u);
    ui.click_at(entries[1]->rect.GetCenter());  // the discs folder
    ui.frame();
    EXPECT_TRUE(ui.shows("In " + home.string() + "\\discs \xC3\xA9t\xC3\xA9")) << ui.text;
    EXPECT_TRUE(GImGui->NavCursorVisible) << "the focus frame from the first frame";
    EXPECT_EQ(focused(), "##entry");
    // The marks and checks a found image has, as its look (off the UI thread) ends.
    for (int i = 0; i < 400 && !(ui.shows("RVZ image") && ui.shows("Zarvel Brimlet (USA), K4WM2T")); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ui.frame();
    }
    EXPECT_TRUE(ui.shows("\xE2\x9C\x93")) << ui.text;
    EXPECT_TRUE(ui.shows("Zarvel Brimlet (USA), K4WM2T")) << ui.text;
    EXPECT_TRUE(ui.shows("\xE2\x9C\x97")) << ui.text;
    EXPECT_TRUE(ui.shows("RVZ image")) << ui.text;
    // Escape: up to the profile folder; B: up again, to the places; B: the finder closes.
    ui.press_key(ImGuiKey_Escape);
    ui.frame();
    ASSERT_TRUE(finder_open());
    EXPECT_TRUE(ui.shows("In " + home.string())) << ui.text;
    std::string above = home.parent_path().string();
    press_b();
    ASSERT_TRUE(finder_open());
    EXPECT_TRUE(ui.shows("In " + above)) << ui.text;
    for (int up = 0; up < 20 && !ui.shows("Places and drives"); ++up)
        press_b();
    ASSERT_TRUE(ui.shows("Places and drives")) << ui.text;
    ASSERT_TRUE(finder_open());
    press_b();
    EXPECT_FALSE(finder_open());
}

// A name or reason that does not fit ends in "...": whole in a tooltip, and
// for the focused entry on the line below the list. The panel takes the
// window's width up to a readable limit.
TEST_F(Finder, LongNamesEndInAnEllipsisAndShowWholeWhenFocused) {
    std::string long_name = "Zarvel Brimlet " + std::string(150, 'x') + " (USA).iso";
    write_disc(home / "Downloads" / long_name, "K4WM2T");
    ui.width = 1920;
    ui.height = 1080;
    open_finder(FinderKind::disc);
    until_searched();
    std::vector<const SeenItem*> entries = ui.find_all_raw("##entry");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_GT(entries[0]->rect.GetWidth(), 1300.0f) << "wider than the old 1000 px at 1920 x 1080";
    EXPECT_EQ(focused(), "##entry");  // the first good image has the focus
    // Whole on the line below the list too (the list's own line is cut).
    size_t first = ui.text.find(long_name);
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(ui.text.find(long_name, first + 1), std::string::npos) << "the whole name below the list";
    // The mouse over the entry: a tooltip with the whole name.
    ImGui::GetIO().AddMousePosEvent(entries[0]->rect.GetCenter().x, entries[0]->rect.GetCenter().y);
    ui.frame();
    ui.frame();
    ImGuiWindow* tooltip = ImGui::FindWindowByName("##Tooltip_00");
    ASSERT_NE(tooltip, nullptr) << "no tooltip";
    EXPECT_TRUE(tooltip->Active || tooltip->WasActive);
    ui.width = 1280;
    ui.height = 800;
}

// The road after a hashed verdict: while the image is hashed INSTALL AND
// PLAY starts nothing, and when the hash finds it differs from the port's
// list the focus goes to "Select disc...", never to the build.
TEST_F(Finder, AHashedVerdictThatRefusesSendsTheFocusBackToSelectDisc) {
    fs::path port = home / "port [1]";
    std::string image = gamecube_image();
    fs::create_directories(port / "launcher");
    std::ofstream(port / "launcher" / "discs.txt", std::ios::binary)
        << "disc K4WM2T 0 " + std::to_string(full_disc_size) + " " + std::string(40, '0') + " Zarvel Brimlet (USA)\n";
    write_image(home / "Downloads" / "Zarvel \xC3\xA9t\xC3\xA9.iso", image, full_disc_size);  // sparse, hashed whole
    set_port_folder(wide(port));
    for (int i = 0; i < 4; ++i)
        ui.frame();
    ui.press_key(ImGuiKey_Enter);  // "Select disc...": the finder
    ASSERT_TRUE(finder_open());
    until_searched();
    ASSERT_EQ(focused(), "##entry") << "the matching image has the focus";
    g_state.frame_count = 100;  // past the first frames: the hash starts at once
    ui.press_key(ImGuiKey_Enter);
    ASSERT_FALSE(finder_open());
    ASSERT_EQ(g_state.disc_check.status, DiscStatus::checking) << g_state.disc_check.line;
    ui.click("INSTALL AND PLAY");  // by mouse, on the disabled button
    ui.press_key(ImGuiKey_Enter);  // and whatever has the focus
    EXPECT_EQ(g_state.setup_state.load(), Idle) << "nothing starts while the image is hashed";
    close_finder();
    ASSERT_TRUE(wait_for_disc_checks(120));
    EXPECT_EQ(g_state.disc_check.status, DiscStatus::differs) << g_state.disc_check.line;
    ui.frame();
    ui.frame();
    EXPECT_EQ(focused(), "Select disc...");
    EXPECT_EQ(g_state.setup_state.load(), Idle);
    stop_disc_checks();
    set_port_folder(L"/nonexistent-port");
}

// What a pad opens, a pad can leave: a finder opened by pad offers no Windows
// dialog, and a window opened outside (a folder, a web page) is named in the
// footer as needing a mouse or keyboard.
TEST_F(Finder, WhatAPadOpensAPadCanLeave) {
    auto press_a = [&] {
        pad.word = 0x1000;
        ui.frame();
        pad.word = 0;
        ui.frame();
        ui.frame();
    };
    for (int i = 0; i < 4; ++i)
        ui.frame();
    ASSERT_EQ(focused(), "Select disc...");
    press_a();
    ASSERT_TRUE(finder_open());
    EXPECT_FALSE(ui.visible("Use the Windows dialog..."));
    EXPECT_TRUE(ui.shows("The Windows dialog needs a mouse or keyboard"));
    press_b();
    ASSERT_FALSE(finder_open());
    ui.press_key(ImGuiKey_Enter);  // by keyboard the dialog is there
    ASSERT_TRUE(finder_open());
    EXPECT_TRUE(ui.visible("Use the Windows dialog..."));
    ui.press_key(ImGuiKey_Escape);

    g_state.page = Page::about;
    ui.frame();
    ASSERT_TRUE(ui.click("Project page"));  // by mouse: nothing to say
    ui.frame();
    EXPECT_FALSE(ui.shows("needs a mouse or keyboard"));
    for (int i = 0; i < 30 && focused() != "Project page"; ++i) {
        pad.word = 0x0002;  // D-pad down to it
        ui.frame();
        pad.word = 0;
        ui.frame();
    }
    ASSERT_EQ(focused(), "Project page");
    press_a();
    EXPECT_EQ(shell_stand_in().opened.size(), 2u);
    EXPECT_TRUE(ui.shows("Opened in a window of its own, which needs a mouse or keyboard"));
}

// The finder learns: an image whose build just failed is marked and listed
// after the others, so an A-only player does not try it again; a bad line
// says what to do; browsing starts on the first usable entry and going up
// focuses the folder just left.
TEST_F(Finder, ItLearnsFromAFailedBuildAndBrowsesWhereThePlayerLooks) {
    fs::path downloads = home / "Downloads";
    write_disc(downloads / "Zarvel [NKit] \xE6\x97\xA5.iso", "K4WM2T");
    write_disc(downloads / "Zarvel full.iso", "K4WM2T");
    std::ofstream(downloads / "Zarvel.rvz") << "RVZ\x01" << std::string(4092, '\0');
    std::wstring failed = wide(downloads) + L"\\Zarvel [NKit] \u65e5.iso";  // as the search names it
    note_build_outcome(Failed, failed);
    for (int i = 0; i < 4; ++i)
        ui.frame();
    ui.press_key(ImGuiKey_Enter);
    ASSERT_TRUE(finder_open());
    until_searched();
    EXPECT_TRUE(ui.shows("The last build from this image failed")) << ui.text;
    EXPECT_LT(ui.text.find("Zarvel full.iso"), ui.text.find("Zarvel [NKit]")) << "the failed one is listed first";
    EXPECT_TRUE(ui.shows("RVZ image  \xC2\xB7  Convert it to ISO in Dolphin, then choose the .iso.")) << ui.text;
    ui.press_key(ImGuiKey_Enter);  // the focused entry: the other image
    EXPECT_EQ(g_state.disc_image_path, wide(downloads) + L"\\Zarvel full.iso");
    // A build that works from it forgets the failure.
    note_build_outcome(Succeeded, failed);
    EXPECT_FALSE(last_build_failed_from(failed));

    open_finder(FinderKind::disc);
    until_searched();
    browse_finder_to(wide(home));
    ui.frame();
    ui.frame();
    EXPECT_EQ(focused(), "##entry");
    std::vector<const SeenItem*> entries = ui.find_all_raw("##entry");
    ASSERT_GE(entries.size(), 2u);
    EXPECT_EQ(GImGui->NavId, [&] {  // the second entry (the first is "..")
        for (const auto& item : ui.items)
            if (&item.second == entries[1])
                return item.first;
        return (ImGuiID)0;
    }());
    browse_finder_to(wide(downloads));
    ui.frame();
    press_b();  // up: the focus on "Downloads", which A opens again
    ui.frame();
    ASSERT_TRUE(ui.shows("In " + home.string())) << ui.text;
    ui.press_key(ImGuiKey_Enter);
    ui.frame();
    EXPECT_TRUE(ui.shows("In " + home.string() + "\\Downloads")) << ui.text;
    g_state.failed_build_discs.clear();
}

// Nothing usable found (here only the image whose build just failed): no
// entry takes the focus by itself, and once the search is done "Browse
// folders" has it, so an A-only player browses instead of retrying.
TEST_F(Finder, WithNothingUsableFoundTheFocusGoesToBrowseFolders) {
    fs::path downloads = home / "Downloads";
    write_disc(downloads / "Zarvel [NKit].iso", "K4WM2T");
    note_build_outcome(Failed, wide(downloads) + L"\\Zarvel [NKit].iso");
    open_finder(FinderKind::disc, nullptr, true);
    ui.frame();
    EXPECT_EQ(GImGui->NavId == 0 || focused() != "##entry", true) << "the failed image took the focus";
    until_searched();
    EXPECT_TRUE(ui.shows("The last build from this image failed"));
    EXPECT_EQ(focused(), "Browse folders");
    g_state.failed_build_discs.clear();
}
