// The Switch and Android install page driven headless: its blocks in every
// setup state, the SD list, "Other...", the icon choices, "Try again", the
// next steps, the disc check, and the footer's validation reached through
// the page's own widgets.
#include <gtest/gtest.h>

#include "tests/helpers/disc_fixture.h"

#include "tests/helpers/test_folder.h"

#include <filesystem>
#include <fstream>

#include "base/platform.h"
#include "state/launcher_state.h"
#include "tests/ui/pages/ui_driver.h"
#include "ui/shell_actions.h"

namespace {

// Native paths are UTF-8 bytes; the launcher's wide strings hold their code points.
std::wstring wide(const std::filesystem::path& path) { return utf8_to_utf16(path.string()); }

// Used both as the list entry to click and as the preview text to look for, so both places must
// show exactly this wording.
const std::string dont_copy = "Don't copy (keep it in build\\switch\\)";
// The bytes are the UTF-8 form of U+2713, the check mark. The text is searched for as a part of
// the frame, so it also matches when the footer adds words after "build".
const std::string ready = "\xE2\x9C\x93 Ready to build";

struct InstallPage : testing::Test {
    UiDriver ui;
    std::filesystem::path folder;
    // The mode is set after the reset so that the reset cannot undo it. The closing frame draws
    // the page once, so a test can look for widgets straight away.
    void SetUp() override {
        reset_ui_state();
        shell_stand_in() = ShellStandIn();
        g_state.mode = SwitchInstaller;
        folder = fresh_test_folder("zb install");
        std::filesystem::create_directories(folder);
        ui.frame();
    }
    // The state is global, so it is reset here as well, or the last test's choices would reach
    // tests outside this fixture.
    void TearDown() override {
        reset_ui_state();
        std::filesystem::remove_all(folder);
    }
    // A disc image file with a GameCube header of this ID.
    std::wstring disc(const std::string& name, const std::string& id) {
        write_image(folder / name, gamecube_image(id));
        return wide(folder / name);
    }
    // Draws a frame before it looks, so the answer reflects state changed since the last one. The
    // result is null when the label is not on the page, which tests use to show that a widget has
    // gone.
    const SeenItem* item(const std::string& label) {
        ui.frame();
        return ui.find(label);
    }
    // False for a missing widget as well as for a disabled one. A test that must tell the two
    // apart has to ask item() or find() too.
    bool enabled(const std::string& label) {
        const SeenItem* found = item(label);
        return found && !found->disabled;
    }
    // Returns the text of the whole frame, not just the footer, so callers search in it and never
    // compare it whole.
    std::string footer_line() {
        ui.frame();
        return ui.text;
    }
};

}  // namespace

// One driver goes through all the rows, with only the mode and the setup state changed between
// them, so each row also checks that nothing drawn for the row before stays on the page.
TEST_F(InstallPage, BlocksByModeAndSetupState) {
    struct Case {
        LauncherMode mode;
        int32_t state;
        std::vector<std::string> shown;   // texts
        std::vector<std::string> hidden;  // texts
        bool icon_enabled;                // "Use my own picture", when drawn
    };
    // The forms for the disc, card and phone belong to Idle. The icon block outlives them: while a
    // build runs it is still drawn but takes no clicks, and it goes away on success.
    const Case cases[] = {
        {SwitchInstaller, Idle, {"1. YOUR DISC IMAGE", "2. SD CARD", "3. ICON (OPTIONAL)", "Make a HOME-screen icon"},
         {"BUILDING", "NEXT", "Try again"}, true},
        {AndroidInstaller, Idle, {"1. YOUR DISC IMAGE", "2. YOUR PHONE", "3. ICON (OPTIONAL)",
                                  "The first build downloads about 1.1 GB"}, {"2. SD CARD", "Make a HOME-screen icon"}, true},
        {SwitchInstaller, Running, {"BUILDING", "3. ICON (OPTIONAL)"}, {"1. YOUR DISC IMAGE", "NEXT", "Try again"}, false},
        {AndroidInstaller, Running, {"BUILDING", "3. ICON (OPTIONAL)"}, {"2. YOUR PHONE", "NEXT"}, false},
        {SwitchInstaller, Succeeded, {"DONE", "NEXT"}, {"3. ICON (OPTIONAL)", "1. YOUR DISC IMAGE"}, false},
        {AndroidInstaller, Succeeded, {"DONE", "NEXT"}, {"3. ICON (OPTIONAL)", "2. YOUR PHONE"}, false},
        {SwitchInstaller, Failed, {"INSTALL FAILED", "Something went wrong: the messages on the left say what.",
                                   "Try again"}, {"1. YOUR DISC IMAGE", "NEXT"}, false},
        {AndroidInstaller, Failed, {"INSTALL FAILED", "Try again"}, {"2. YOUR PHONE"}, false},
    };
    for (const Case& c : cases) {
        g_state.mode = c.mode;
        g_state.setup_state = c.state;
        ui.frame();
        // The mode and state as numbers, because a failure inside the loop would not say which row
        // it came from.
        std::string where = std::to_string(c.mode) + "/" + std::to_string(c.state);
        for (const std::string& text : c.shown)
            EXPECT_TRUE(ui.shows(text)) << where << ": " << text;
        for (const std::string& text : c.hidden)
            EXPECT_FALSE(ui.shows(text)) << where << ": " << text;
        EXPECT_EQ(ui.visible("Select disc..."), c.state == Idle) << where;
        // The checkbox is absent in Succeeded, so icon_enabled is not compared for those two rows.
        // In Running and Failed it must be present and disabled.
        const SeenItem* icon = ui.find("Use my own picture");
        EXPECT_EQ(icon != nullptr, c.state != Succeeded) << where;
        if (icon)
            EXPECT_EQ(!icon->disabled, c.icon_enabled) << where;
    }
}

// Follows the chosen card through the drop-down: a card chosen, then none chosen although cards
// exist, then no cards at all. The page words the last two differently.
TEST_F(InstallPage, SdCardListAndDontCopy) {
    g_state.sd_candidates = {L"E:\\", L"F:\\"};
    g_state.sd_root = L"E:\\";
    ui.frame();
    EXPECT_TRUE(ui.shows("E:\\"));
    EXPECT_TRUE(ui.visible("Copy the disc image too"));
    // The list box sits right before "Refresh" (combo boxes carry no label for the hooks).
    const SeenItem* refresh = ui.find("Refresh");
    ASSERT_NE(refresh, nullptr);
    // Aims 40 pixels left of the button's left edge, at its middle height, which lands inside the
    // list box and opens its popup. Moving the button away from the list would make this click
    // miss.
    ui.click_at(ImVec2(refresh->rect.Min.x - 40, refresh->rect.GetCenter().y));
    EXPECT_TRUE(ui.visible("E:\\  (Switch SD card)"));
    EXPECT_TRUE(ui.visible("F:\\  (Switch SD card)"));
    ui.frame();  // a new popup takes its final place one frame after it opens
    // An assertion, since the checks after it mean nothing if the entry was not clicked.
    ASSERT_TRUE(ui.click(dont_copy));
    EXPECT_EQ(g_state.sd_root, L"");
    // item() draws a new frame first, so this sees the page after the choice: with no card to copy
    // to, the copy option is gone.
    EXPECT_FALSE(item("Copy the disc image too"));
    EXPECT_TRUE(ui.shows(dont_copy));  // the preview
    EXPECT_FALSE(ui.shows("No Switch SD card found."));  // cards exist, none chosen

    // Refresh scans again; this build has no drives, so the list empties.
    ASSERT_TRUE(ui.click("Refresh"));
    // The scan replaces the two made-up candidates set at the top of the test instead of adding to
    // them.
    EXPECT_TRUE(g_state.sd_candidates.empty());
    ui.frame();
    EXPECT_TRUE(ui.shows("No Switch SD card found. Insert it and press Refresh."));
}

// Either folder alone is enough for a card to be accepted. A rejected folder leaves the earlier
// choice as it was and gives one warning.
TEST_F(InstallPage, OtherFolderNeedsSwitchOrAtmosphere) {
    struct Case {
        const char* what;
        std::vector<const char*> inside;
        bool accepted;
    };
    const Case cases[] = {
        {"only switch", {"switch"}, true},
        {"only atmosphere", {"atmosphere"}, true},
        {"neither", {"Nintendo"}, false},
    };
    // Numbers the folders "card 0", "card 1" and "card 2", so a folder made for one case cannot
    // make the next one pass.
    int n = 0;
    for (const Case& c : cases) {
        std::filesystem::path card = folder / ("card " + std::to_string(n++));
        for (const char* name : c.inside)
            std::filesystem::create_directories(card / name);
        // A marker value: if the pick is rejected it must still be there afterwards, and if
        // accepted it must have been replaced.
        g_state.sd_root = L"before";
        // Cleared for each case so that the count below belongs to this pick alone.
        shell_stand_in().warnings.clear();
        std::wstring picked = wide(card) + L"/";  // a root such as "E:\" ends in its separator
        shell_stand_in().next_folder = picked;
        ASSERT_TRUE(ui.click("Other...")) << c.what;
        // An accepted path is stored just as picked, with its trailing separator.
        EXPECT_EQ(g_state.sd_root, c.accepted ? picked : L"before") << c.what;
        EXPECT_EQ(shell_stand_in().warnings.size(), c.accepted ? 0u : 1u) << c.what;
    }
    // Reads the warning left by the last case. That case has to stay a rejected one, because an
    // accepted one would leave the list empty and this index out of range.
    EXPECT_EQ(shell_stand_in().warnings[0],
              L"That folder has no 'switch' or 'atmosphere' folder. Pick the SD card's top folder.");
    EXPECT_EQ(shell_stand_in().picker_titles.back(), L"Select your Switch SD card (its top folder)");
    shell_stand_in().next_folder.clear();  // cancelled: nothing changes
    g_state.sd_root = L"kept";
    ASSERT_TRUE(ui.click("Other..."));
    EXPECT_EQ(g_state.sd_root, L"kept");
}

TEST_F(InstallPage, PickersAndTheirTitles) {
    // The name holds two accented letters, each two bytes in UTF-8, so the path only survives if
    // it is converted properly to a wide string.
    shell_stand_in().next_pick = disc("Zarvel Brimlet (USA) \xC3\xA9t\xC3\xA9.iso", "K4WM2T");
    // The last character must be the "o" of ".iso", which shows that the conversion left no
    // terminator or other extra character at the end.
    EXPECT_EQ(shell_stand_in().next_pick.back(), L'o');
    ASSERT_TRUE(ui.click("Select disc..."));
    EXPECT_EQ(g_state.disc_image_path, shell_stand_in().next_pick);
    ASSERT_TRUE(ui.click("Use my own picture"));
    shell_stand_in().next_pick = L"C:\\pics\\icon.png";
    // Ticking the box only brings the button in on the next frame, and item() draws that frame
    // before the click.
    ASSERT_TRUE(item("Pick picture...") != nullptr);
    ASSERT_TRUE(ui.click("Pick picture..."));
    EXPECT_EQ(g_state.icon_path, L"C:\\pics\\icon.png");
    ASSERT_TRUE(ui.click("Make a HOME-screen icon"));
    shell_stand_in().next_pick = L"C:\\keys\\prod.keys";
    ASSERT_TRUE(item("Pick prod.keys...") != nullptr);
    ASSERT_TRUE(ui.click("Pick prod.keys..."));
    EXPECT_EQ(g_state.prod_keys_path, L"C:\\keys\\prod.keys");
    // Titles are recorded in the order the pickers were opened: disc, picture, keys.
    const std::vector<std::wstring> titles = {L"Select your Zarvel Brimlet (USA) disc image (K4WM2T)",
                                              L"Your icon picture (square)",
                                              L"Your console's prod.keys (Lockpick_RCM)"};
    EXPECT_EQ(shell_stand_in().picker_titles, titles);

    // Unticked, the path stays; ticked again, it shows without asking.
    ASSERT_TRUE(ui.click("Use my own picture"));
    EXPECT_FALSE(item("Pick picture..."));
    ASSERT_TRUE(ui.click("Use my own picture"));
    ui.frame();
    EXPECT_TRUE(ui.shows("C:\\pics\\icon.png"));
    EXPECT_EQ(g_state.icon_path, L"C:\\pics\\icon.png");
    // Still the three from above, so ticking the box again opened no fourth picker.
    EXPECT_EQ(shell_stand_in().picker_titles.size(), 3u);
}

// "Try again" only takes the setup state from Failed back to Idle. The choices are written
// straight into g_state, since how they were made does not matter here.
TEST_F(InstallPage, TryAgainKeepsTheChoices) {
    g_state.disc_image_path = L"D:\\discs\\game.iso";
    g_state.sd_candidates = {L"E:\\"};
    g_state.sd_root = L"E:\\";
    // Set to false so that a page that ticks the box again by itself is caught below.
    g_state.copy_disc_to_sd = false;
    g_state.use_own_icon = true;
    g_state.icon_path = L"D:\\icon.png";
    g_state.setup_state = Failed;
    ASSERT_TRUE(item("Try again"));
    ASSERT_TRUE(ui.click("Try again"));
    EXPECT_EQ(g_state.setup_state.load(), Idle);
    ui.frame();
    EXPECT_TRUE(ui.shows("D:\\discs\\game.iso"));
    EXPECT_TRUE(ui.shows("D:\\icon.png"));
    EXPECT_EQ(g_state.sd_root, L"E:\\");
    EXPECT_FALSE(g_state.copy_disc_to_sd);
    // The option is drawn because a card is still chosen, though it stays unticked.
    EXPECT_TRUE(ui.visible("Copy the disc image too"));
}

// The setup state stays Succeeded throughout. Only the mode and the choices change, and each
// change must alter the steps on the next frame.
TEST_F(InstallPage, NextStepsByModeAndChoices) {
    g_state.setup_state = Succeeded;
    const std::string copy = "Copy build\\switch\\zarvelbrimlet.nro and your disc image to /switch/zarvelbrimlet/";
    const std::string eject = "1. Eject the SD card and put it in the Switch.";
    const std::string home = "3. HOME-screen icon: install NSP\\ZarvelBrimlet-HOME-icon.nsp with DBI or Goldleaf.";
    ui.frame();  // no card chosen
    EXPECT_TRUE(ui.shows(copy));
    // Compares positions in the frame's text: the copying has to be listed before the card is
    // ejected, as it needs the card in the computer.
    EXPECT_LT(ui.text.find(copy), ui.text.find(eject));
    EXPECT_FALSE(ui.shows(home));
    EXPECT_TRUE(ui.shows("In game: hold Minus for the settings menu."));
    // With a card chosen the copy step must disappear, and the steps then start at number 1.
    g_state.sd_root = L"E:\\";
    g_state.home_icon = true;
    ui.frame();
    EXPECT_FALSE(ui.shows(copy));
    EXPECT_TRUE(ui.shows(eject));
    EXPECT_TRUE(ui.shows("2. Hold R while starting any game to open the Homebrew Menu, then start Zarvel Brimlet."));
    EXPECT_TRUE(ui.shows(home));
    EXPECT_TRUE(ui.shows("CLOSE"));

    g_state.mode = AndroidInstaller;
    ui.frame();
    EXPECT_TRUE(ui.shows("Start Zarvel Brimlet from the phone's app list (if the log above says it was installed)."));
    // Without an install on the phone there is no app to start, so the step tells how to install
    // the APK instead.
    g_state.install_on_phone = false;
    ui.frame();
    EXPECT_TRUE(ui.shows("Install the APK from build\\android\\ with adb, or run this again with the phone connected."));
    EXPECT_TRUE(ui.shows("The top-left button opens the settings menu."));
}

// The link stands with the licence checkbox, so this makes sure that opening the terms is never
// taken as accepting them.
TEST_F(InstallPage, LicenceLinkNeverTicksTheBox) {
    g_state.mode = AndroidInstaller;
    ui.height = 1100;  // the whole form in view, no scrolling
    ASSERT_TRUE(item("Read it"));
    ASSERT_TRUE(ui.click("Read it"));
    // Checked with an assertion because the next line reads the first entry.
    ASSERT_EQ(shell_stand_in().opened.size(), 1u);
    EXPECT_EQ(shell_stand_in().opened[0], L"https://developer.android.com/studio/terms");
    EXPECT_FALSE(g_state.accept_android_license);
}

TEST_F(InstallPage, FooterValidationThroughThePageWidgets) {
    // Switch: each message appears, then the widget that answers it clears it.
    EXPECT_TRUE(footer_line().find("Select your disc image.") != std::string::npos);
    shell_stand_in().next_pick = disc("game.iso", "K4WM2T");
    ASSERT_TRUE(ui.click("Select disc..."));
    EXPECT_NE(footer_line().find(ready), std::string::npos);
    // An option ticked without its file makes a form that was ready incomplete again, and the
    // footer then names the missing file.
    ASSERT_TRUE(ui.click("Use my own picture"));
    EXPECT_NE(footer_line().find("Pick your icon picture (or untick \"Use my own picture\")."), std::string::npos);
    shell_stand_in().next_pick = L"C:\\icon.png";
    ASSERT_TRUE(item("Pick picture..."));
    ASSERT_TRUE(ui.click("Pick picture..."));
    ASSERT_TRUE(ui.click("Make a HOME-screen icon"));
    EXPECT_NE(footer_line().find("Pick your prod.keys (or untick the HOME-screen icon)."), std::string::npos);
    shell_stand_in().next_pick = L"C:\\prod.keys";
    ASSERT_TRUE(item("Pick prod.keys..."));
    ASSERT_TRUE(ui.click("Pick prod.keys..."));
    EXPECT_NE(footer_line().find(ready), std::string::npos);
    // The button and the message have to agree: it is enabled once nothing is left to ask for.
    EXPECT_TRUE(enabled("BUILD AND INSTALL"));

    // Android: the licence box.
    g_state.mode = AndroidInstaller;
    ui.height = 1100;  // the whole form in view, no scrolling
    g_state.use_own_icon = false;
    EXPECT_NE(footer_line().find("Accept the Android SDK License to continue."), std::string::npos);
    EXPECT_FALSE(enabled("BUILD AND INSTALL"));
    ASSERT_TRUE(ui.click("I accept the Android SDK License"));
    EXPECT_NE(footer_line().find(ready), std::string::npos);

    // The folder, not a widget, decides this one; it comes first.
    g_state.setup_script_present = false;
    EXPECT_NE(footer_line().find("setup\\setup.ps1 is missing: unpack the whole zip again."), std::string::npos);
}

// Each mode goes through the same four steps: a disc of another game, an RVZ file, the override,
// then a good disc. The first two must block the main button, and the last must clear every trace
// of them.
TEST_F(InstallPage, ADiscTheBuildCannotUseStartsNothingUntilBuildAnyway) {
    const std::string other = "This disc is GALE01, another game (GALE01), not Zarvel Brimlet (USA) K4WM2T.";
    const std::string rvz = "This is an RVZ image: convert it in Dolphin";
    struct Case {
        LauncherMode mode;
        const char* main_button;
        const char* started;  // the status a failed PowerShell start leaves (none natively)
    };
    // The launcher has its own main button label, while both installers share one.
    for (const Case& c : {Case{SwitchInstaller, "BUILD AND INSTALL", "Could not start the setup (PowerShell)."},
                          Case{AndroidInstaller, "BUILD AND INSTALL", "Could not start the setup (PowerShell)."},
                          Case{Launcher, "INSTALL AND PLAY", "Could not start the setup (PowerShell)."}}) {
        g_state.mode = c.mode;
        // The fixture lives across the three cases, so the state and status of the case before are
        // cleared here.
        g_state.setup_state = Idle;
        g_state.status_text.clear();
        // Only the Android form asks for this. Left unset, the missing licence would disable its
        // button whatever the disc was.
        g_state.accept_android_license = true;
        shell_stand_in().next_pick = disc("other.iso", "GALE01");
        ASSERT_TRUE(item("Select disc...")) << c.mode;
        ASSERT_TRUE(ui.click("Select disc..."));
        ui.frame();
        // Under the path on the page, and in the footer's place of the ready line.
        size_t first = ui.text.find(other);
        ASSERT_NE(first, std::string::npos) << c.mode;
        EXPECT_NE(ui.text.find(other, first + 1), std::string::npos) << c.mode;
        EXPECT_FALSE(enabled(c.main_button)) << c.mode;
        ASSERT_TRUE(ui.visible("Build anyway")) << c.mode;

        // Four signature bytes and 100 filler bytes: enough to be recognised as RVZ, with no real
        // image behind them.
        std::ofstream(folder / "game.rvz", std::ios::binary) << "RVZ\x01" << std::string(100, 'r');
        shell_stand_in().next_pick = wide(folder / "game.rvz");
        ASSERT_TRUE(ui.click("Select disc..."));
        EXPECT_NE(footer_line().find(rvz), std::string::npos) << c.mode << footer_line();
        EXPECT_FALSE(enabled(c.main_button)) << c.mode;
        // Picking a file, even a second bad one, must not start the setup by itself.
        EXPECT_EQ(g_state.setup_state.load(), Idle) << "nothing started";

        // The player knows better: Build anyway starts the build with it.
        ASSERT_TRUE(ui.click("Build anyway"));
        // The setup script cannot be started in this build, so Failed is the proof that the button
        // did try to start it. Idle would mean that the click did nothing.
        EXPECT_EQ(g_state.setup_state.load(), Failed) << c.mode;
        EXPECT_EQ(g_state.status_text, c.started) << c.mode;
        // Back to Idle, because the disc picker is not drawn on a failed page.
        g_state.setup_state = Idle;
        g_state.status_text.clear();

        shell_stand_in().next_pick = disc("good.iso", "K4WM2T");
        ASSERT_TRUE(ui.click("Select disc..."));
        ui.frame();
        // Searches for the bare word, so it catches any leftover of the RVZ message wherever it is
        // drawn.
        EXPECT_FALSE(ui.shows("RVZ")) << c.mode;
        EXPECT_FALSE(ui.shows("This disc is")) << c.mode;
        EXPECT_TRUE(ui.shows("Zarvel Brimlet (USA), K4WM2T, disc 1, revision 0: its header and file table are sound."))
            << c.mode;
        EXPECT_FALSE(ui.visible("Build anyway")) << c.mode;
        EXPECT_TRUE(enabled(c.main_button)) << c.mode;
    }
}

// The disc flag is the same for all three modes, so the mode alone decides whether the rebuild is
// offered.
TEST_F(InstallPage, AboutOffersNoRebuildInTheInstallers) {
    g_state.disc_in_baserom = true;
    g_state.page = Page::about;
    for (LauncherMode mode : {SwitchInstaller, AndroidInstaller}) {
        g_state.mode = mode;
        ui.frame();
        EXPECT_FALSE(ui.visible("Rebuild the game")) << mode;
        EXPECT_FALSE(ui.shows("REBUILD")) << mode;
    }
    // The counterpart with the same state: it shows that the checks above did not pass merely
    // because the page never draws the button.
    g_state.mode = Launcher;
    ui.frame();
    EXPECT_TRUE(ui.visible("Rebuild the game"));
}

// The Android page says whether a phone is connected before a long build,
// and the footer does not call it simply ready without one.
TEST_F(InstallPage, TheAndroidPageSaysWhetherAPhoneIsConnected) {
    g_state.mode = AndroidInstaller;
    // The disc and the licence are settled first, so the phone is the only thing left that can
    // change the footer.
    g_state.disc_image_path = disc("Zarvel.iso", "K4WM2T");
    g_state.accept_android_license = true;
    // The result is written directly, so the test does not depend on a phone being plugged into
    // the machine.
    g_state.phone_check = PhoneCheck{PhoneSeen::none, ""};
    ui.frame();
    EXPECT_TRUE(ui.shows("No phone is connected. Without one the build makes the APK in build\\android\\"));
    EXPECT_TRUE(ui.shows("\xE2\x9C\x93 Ready to build (no phone ready: the APK is made, not installed)")) << ui.text;
    EXPECT_TRUE(ui.visible("Look again"));
    g_state.phone_check = PhoneCheck{PhoneSeen::connected, "R58N12345X"};
    ui.frame();
    EXPECT_TRUE(ui.shows("Phone connected: R58N12345X."));
    // "Stop" is the next item drawn after the status, so finding it right behind the ready text
    // proves that no remark about the phone stands between them.
    EXPECT_TRUE(ui.shows(ready + " [ Stop ]")) << ui.text;  // ready, nothing added
    g_state.phone_check = PhoneCheck();
}
