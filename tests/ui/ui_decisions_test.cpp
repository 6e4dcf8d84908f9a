// The pure decisions of the page shell, footer and settings selectors.
#include <gtest/gtest.h>

#include "base/ntfs_names.h"
#include "base/platform.h"
#include "base/text.h"
#include "ui/footer.h"
#include "ui/page_shell.h"
#include "ui/present_policy.h"
#include "ui/settings_choices.h"
#include "ui/widgets.h"

namespace {
// Checks decisions that need no window: the footer's text and main button, the settings selectors,
// path shortening, the page list, the banner, present results and the failure line. Tables of
// cases go through one function at a time, with facts in and a text, colour, position or next step
// out. The footer tests start from the facts of installer() or pc() and change only what the case
// is about, so a failing case points to one rule. Where the order of rules matters, a case sets
// two facts at once and expects the stronger one to win.
FooterFacts installer(LauncherMode mode) {
    FooterFacts f;
    f.mode = mode;
    f.setup_script_present = true;
    f.disc_chosen = true;
    f.license_accepted = true;
    return f;
}
// The bytes are the UTF-8 form of the check mark U+2713, written out so that the encoding of the
// source file does not matter.
const std::string ready_build = "\xE2\x9C\x93 Ready to build";

// PC launcher facts with the setup script present, changed by the case.
template <typename Change>
FooterFacts pc(Change change) {
    // mode keeps its default, and the cases count on that being the PC launcher, with the labels
    // PLAY and INSTALL AND PLAY. Nothing is built and no disc is chosen until the case says so.
    FooterFacts f;
    f.setup_script_present = true;
    change(f);
    return f;
}
}  // namespace

// installer_validation gives the message for the first thing missing, or an empty text when the
// build can start. The first three cases break two rules at once to fix the order: script before
// disc, disc before icon picture, icon picture before keys.
TEST(Footer, InstallerValidationOrder) {
    struct Case {
        const char* what;
        FooterFacts f;
        std::string message;
    };
    // Starts from complete facts and lets the case spoil them, so a fact the case does not name
    // cannot be the cause of its message.
    auto with = [](LauncherMode mode, auto change) {
        FooterFacts f = installer(mode);
        change(f);
        return f;
    };
    // Two rows give a mode a fact that only the other one cares about: a HOME icon without keys is
    // no problem for Android, and a licence not accepted is none for Switch.
    const Case cases[] = {
        {"no script wins over everything", with(SwitchInstaller, [](FooterFacts& f) { f.setup_script_present = false; f.disc_chosen = false; }),
         "setup\\setup.ps1 is missing: unpack the whole zip again."},
        {"no disc", with(SwitchInstaller, [](FooterFacts& f) { f.disc_chosen = false; f.use_own_icon = true; }), "Select your disc image."},
        {"icon ticked, no picture", with(SwitchInstaller, [](FooterFacts& f) { f.use_own_icon = true; f.home_icon = true; }),
         "Pick your icon picture (or untick \"Use my own picture\")."},
        {"HOME icon without keys", with(SwitchInstaller, [](FooterFacts& f) { f.home_icon = true; }),
         "Pick your prod.keys (or untick the HOME-screen icon)."},
        {"keys line is Switch only", with(AndroidInstaller, [](FooterFacts& f) { f.home_icon = true; }), ""},
        {"licence", with(AndroidInstaller, [](FooterFacts& f) { f.license_accepted = false; }),
         "Accept the Android SDK License to continue."},
        {"licence is Android only", with(SwitchInstaller, [](FooterFacts& f) { f.license_accepted = false; }), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(installer_validation(c.f), c.message) << c.what;
}

// Rows with two facts set pin the order: the note of an outside window wins over a running game, a
// running game over status_text, status_text over "Ready to play", and an update under way over
// both ready texts.
TEST(Footer, StatusLineRulesInOrder) {
    struct Case {
        const char* what;
        FooterFacts f;
        std::string text;
        LineColour colour;
    };
    // setup_state gives status_text its colour: error for Failed, muted for Stopped, ok for
    // Succeeded and for the default. Away from the build page "see the messages above" would point
    // at nothing, so a failure keeps the part before the colon and gets a new ending: "The install
    // failed: its messages are on the Play page." A stopped build keeps its whole text there.
    const Case cases[] = {
        {"fresh folder", pc([](FooterFacts&) {}), "Not installed yet", LineColour::muted},
        {"built, no disc", pc([](FooterFacts& f) { f.game_built = true; }), "The disc image is missing from baserom\\", LineColour::error},
        {"ready", pc([](FooterFacts& f) { f.game_built = f.disc_in_baserom = true; }), "\xE2\x9C\x93 Ready to play", LineColour::ok},
        {"status text beats ready", pc([](FooterFacts& f) { f.game_built = f.disc_in_baserom = true; f.status_text = "Installed. Press PLAY."; f.setup_state = Succeeded; }),
         "Installed. Press PLAY.", LineColour::ok},
        {"failure in error colour", pc([](FooterFacts& f) { f.status_text = "Could not start the setup (PowerShell)."; f.setup_state = Failed; }),
         "Could not start the setup (PowerShell).", LineColour::error},
        {"a failure on another page points to its messages", pc([](FooterFacts& f) { f.status_text = "The install failed: see the messages above (setup.log has all of them)."; f.setup_state = Failed; f.on_build_page = false; }),
         "The install failed: its messages are on the Play page.", LineColour::error},
        {"and in an installer to the Install page", [] { FooterFacts f = installer(AndroidInstaller); f.status_text = "The build failed: see the messages (setup.log has all of them)."; f.setup_state = Failed; f.on_build_page = false; return f; }(),
         "The build failed: its messages are on the Install page.", LineColour::error},
        {"a stopped build, muted", pc([](FooterFacts& f) { f.status_text = "The build was stopped. INSTALL AND PLAY starts it again."; f.setup_state = Stopped; f.on_build_page = false; }),
         "The build was stopped. INSTALL AND PLAY starts it again.", LineColour::muted},
        {"a window opened by pad is named first", pc([](FooterFacts& f) { f.game_running = true; f.outside_note = "Opened in a window of its own"; }),
         "Opened in a window of its own", LineColour::muted},
        {"running game beats status", pc([](FooterFacts& f) { f.game_running = true; f.status_text = "Running"; }),
         "\xE2\x97\x8F Running", LineColour::ok},
        {"installer, nothing chosen", [] { FooterFacts f = installer(SwitchInstaller); f.disc_chosen = false; return f; }(),
         "Select your disc image.", LineColour::muted},
        {"installer complete", installer(AndroidInstaller), ready_build, LineColour::ok},
        {"after Try again the old text stays, in ok", [] { FooterFacts f = installer(SwitchInstaller); f.status_text = "The build failed: see the messages (setup.log has all of them)."; return f; }(),
         "The build failed: see the messages (setup.log has all of them).", LineColour::ok},
        {"an update under way says why nothing starts", pc([](FooterFacts& f) { f.game_built = f.disc_in_baserom = true; f.update_in_progress = true; }),
         "Updating: building and playing wait until it ends.", LineColour::muted},
        {"also in an installer", [] { FooterFacts f = installer(SwitchInstaller); f.update_in_progress = true; return f; }(),
         "Updating: building and playing wait until it ends.", LineColour::muted},
    };
    for (const Case& c : cases) {
        StatusLine line = footer_status(c.f);
        EXPECT_EQ(line.text, c.text) << c.what;
        EXPECT_EQ(line.colour, c.colour) << c.what;
    }
}

// Label and enabling are two separate answers: the label says what a press would do, enabled
// whether it may be done now. A blocked button therefore keeps its label.
TEST(Footer, MainButtonAndItsEnabling) {
    struct Case {
        const char* what;
        FooterFacts f;
        std::string label;
        bool enabled;
    };
    const Case cases[] = {
        {"no disc chosen", pc([](FooterFacts&) {}), "INSTALL AND PLAY", false},
        {"disc chosen", pc([](FooterFacts& f) { f.disc_chosen = true; }), "INSTALL AND PLAY", true},
        {"script missing", pc([](FooterFacts& f) { f.disc_chosen = true; f.setup_script_present = false; }), "INSTALL AND PLAY", false},
        {"setup running", pc([](FooterFacts& f) { f.disc_chosen = true; f.setup_running = true; }), "INSTALL AND PLAY", false},
        {"built and ready", pc([](FooterFacts& f) { f.game_built = f.disc_in_baserom = true; }), "PLAY", true},
        {"built, no disc", pc([](FooterFacts& f) { f.game_built = true; }), "PLAY", false},
        {"game running", pc([](FooterFacts& f) { f.game_built = f.disc_in_baserom = f.game_running = true; }), "PLAY", false},
        {"rebuild running", pc([](FooterFacts& f) { f.game_built = f.disc_in_baserom = f.setup_running = true; }), "PLAY", false},
        {"installer ready", installer(SwitchInstaller), "BUILD AND INSTALL", true},
        {"installer incomplete", [] { FooterFacts f = installer(AndroidInstaller); f.license_accepted = false; return f; }(), "BUILD AND INSTALL", false},
        {"installer running", [] { FooterFacts f = installer(SwitchInstaller); f.setup_state = Running; return f; }(), "BUILD AND INSTALL", false},
        {"installer done", [] { FooterFacts f = installer(SwitchInstaller); f.setup_state = Succeeded; f.disc_chosen = false; return f; }(), "CLOSE", true},
        {"updating: no PLAY", pc([](FooterFacts& f) { f.game_built = f.disc_in_baserom = f.update_in_progress = true; }), "PLAY", false},
        {"updating: no INSTALL AND PLAY", pc([](FooterFacts& f) { f.disc_chosen = f.update_in_progress = true; }), "INSTALL AND PLAY", false},
        {"updating: no BUILD AND INSTALL", [] { FooterFacts f = installer(SwitchInstaller); f.update_in_progress = true; return f; }(), "BUILD AND INSTALL", false},
    };
    for (const Case& c : cases) {
        MainButton button = main_button(c.f);
        EXPECT_EQ(button.label, c.label) << c.what;
        EXPECT_EQ(button.enabled, c.enabled) << c.what;
    }
}

TEST(SettingsChoices, ScreenMapping) {
    // The stored values 0, 1 and 3 sit at positions 0, 1 and 2. A value the selector does not
    // know, such as 7 or -1, shows as position 0.
    const std::pair<int32_t, int> stored_to_position[] = {{0, 0}, {1, 1}, {3, 2}, {7, 0}, {-1, 0}};
    for (const auto& c : stored_to_position)
        EXPECT_EQ(screen_position(c.first), c.second) << c.first;
    EXPECT_EQ(screen_value(0), 0);
    EXPECT_EQ(screen_value(1), 1);
    // The way back has the same gap: position 2 stores 3, not 2.
    EXPECT_EQ(screen_value(2), 3);
}

TEST(SettingsChoices, FrameRateMapping) {
    struct Case {
        int32_t framerate, pc_fps;
        int position;
    };
    // framerate 2 means position 0 whatever pc_fps holds, as {2, 144} shows. Otherwise pc_fps
    // decides: 0 counts as 60, -1 is the last position, and 75, which is no step of the list,
    // falls on 60 at position 2. An unknown framerate such as 5 is read like 1.
    const Case cases[] = {{2, 144, 0}, {1, 30, 0}, {1, 45, 1}, {1, 0, 2}, {1, 60, 2}, {1, 75, 2},
                          {1, 120, 3}, {1, 144, 4}, {1, 180, 5}, {1, 240, 6}, {1, -1, 7}, {5, 45, 1}};
    for (const Case& c : cases) {
        GameSettings s;
        s.framerate = c.framerate;
        s.pc_fps = c.pc_fps;
        EXPECT_EQ(frame_rate_position(s), c.position) << c.framerate << "/" << c.pc_fps;
    }
    // 75 shows 60 FPS; stepping forward stores 120, back stores 45.
    GameSettings s;
    // 75 is at position 2 of 8. One step forward gives 3, which stores 120. With true as the last
    // argument the step goes back to 1, which stores 45.
    s.pc_fps = 75;
    store_frame_rate(s, cycle_step(frame_rate_position(s), 8, false));
    EXPECT_EQ(s.pc_fps, 120);
    // Set again, since the step before has replaced it with 120.
    s.pc_fps = 75;
    store_frame_rate(s, cycle_step(frame_rate_position(s), 8, true));
    EXPECT_EQ(s.pc_fps, 45);
    // 30 FPS is the game's own mode; leaving it turns framerate 2 into 1.
    store_frame_rate(s, 0);
    EXPECT_EQ(s.framerate, 2);
    // Position 0 also clears pc_fps, so the 45 stored before does not stay behind.
    EXPECT_EQ(s.pc_fps, 0);
    store_frame_rate(s, 1);
    EXPECT_EQ(s.framerate, 1);
    EXPECT_EQ(s.pc_fps, 45);
    store_frame_rate(s, 2);
    // The 60 FPS position is stored as 0, though a stored 60 is read as the same position.
    EXPECT_EQ(s.pc_fps, 0);
    store_frame_rate(s, 7);
    EXPECT_EQ(s.pc_fps, -1);
    s.framerate = 5;  // other framerate values are left alone
    store_frame_rate(s, 3);
    EXPECT_EQ(s.framerate, 5);
}

TEST(CycleSelector, StepsWrapAround) {
    // With true for a step back, 0 in a list of 3 wraps to 2, where a plain subtraction would give
    // -1. Forward from 2 wraps to 0.
    EXPECT_EQ(cycle_step(0, 3, true), 2);
    EXPECT_EQ(cycle_step(2, 3, false), 0);
    EXPECT_EQ(cycle_step(1, 3, false), 2);
}

TEST(ShortenPath, CutsCharactersNeverBytes) {
    std::string hundred(100, 'a');
    // A running alphabet shows where the cuts fall. In a text of one repeated letter a shifted cut
    // would look the same.
    for (int i = 0; i < 100; ++i)
        hundred[i] = (char)('a' + i % 26);
    std::string cut = shorten_text(hundred, 40);
    EXPECT_EQ(cut.size(), 40u);
    // The first 14 characters and the three dots take 17 of the 40, which leaves 23 for the end:
    // 100 - 23 = 77 is where it starts. With a limit of 46 the end gets 29, so only the end grows
    // with the limit.
    EXPECT_EQ(cut, hundred.substr(0, 14) + "..." + hundred.substr(77));
    EXPECT_EQ(shorten_text(std::string(120, 'x'), 46), std::string(14, 'x') + "..." + std::string(29, 'x'));
    EXPECT_EQ(shorten_text("short", 30), "short");
    // The limit is inclusive: 30 characters in 30 need no cut.
    EXPECT_EQ(shorten_text(std::string(30, 'y'), 30), std::string(30, 'y'));
    EXPECT_EQ(shorten_path(L"", 34), "");
    // Characters, not bytes: CJK (3 bytes each), accents (2) and an emoji (4)
    // are kept whole, and a path that fits by characters is not cut at all.
    std::wstring cjk = L"C:\\\u30b2\u30fc\u30e0\\[\u65e5\u672c] \u30c7\u30a3\u30b9\u30af\\\u30bc\u30eb\u30d0\u30eb "
                       L"\u30d6\u30ea\u30e0\u30ec\u30c3\u30c8 (USA) \u00e9t\u00e9 \U0001F3AE.iso";
    std::string cut_cjk = shorten_path(cjk, 34);
    // Decoding the result back checks two things: that no character was split, and that the limit
    // counts code points. 14 from the start, 3 dots and 17 from the end make 34.
    std::vector<uint32_t> code_points;
    EXPECT_TRUE(decode_utf8(cut_cjk, &code_points)) << "a character was cut in two";
    EXPECT_EQ(code_points.size(), 34u);
    // rfind from position 0 can only match at the very start, so this is a test for a prefix.
    // substr counts wchar_t units, which equal characters here because the emoji comes later in
    // the path.
    EXPECT_EQ(cut_cjk.rfind(utf16_to_utf8(cjk.substr(0, 14)), 0), 0u);
    EXPECT_TRUE(ends_with(cut_cjk, utf16_to_utf8(L"\u00e9t\u00e9 \U0001F3AE.iso")));
    EXPECT_EQ(shorten_path(L"D:\\\u65e5\u672c\u8a9e\\\u30c7\u30a3\u30b9\u30af.iso", 30),
              utf16_to_utf8(L"D:\\\u65e5\u672c\u8a9e\\\u30c7\u30a3\u30b9\u30af.iso"));
}

TEST(PageShell, NavigationEntriesPerMode) {
    // The pages are turned into plain numbers, so the lists below also fix the numbering of Page,
    // with 6 for the update page.
    auto pages = [](LauncherMode mode, bool update) {
        std::vector<int> out;
        for (const NavEntry& e : navigation_entries(mode, update))
            out.push_back((int)e.page);
        return out;
    };
    EXPECT_EQ(pages(Launcher, false), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(pages(Launcher, true), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    // An installer leaves out pages 1 to 4 and the others keep their numbers, so a place in the
    // list is not a page number: page 5 is the second entry here.
    EXPECT_EQ(pages(SwitchInstaller, false), (std::vector<int>{0, 5}));
    EXPECT_EQ(pages(AndroidInstaller, true), (std::vector<int>{0, 5, 6}));
    EXPECT_STREQ(navigation_entries(SwitchInstaller, false)[0].label, "Install");
    EXPECT_STREQ(navigation_entries(Launcher, false)[4].label, "Controls");
}

TEST(PageShell, BannerSizeLimit) {
    EXPECT_TRUE(banner_size_acceptable(1920, 540));
    // 16384 is still accepted on either side; one more on a single side, or a side of 0, is
    // refused.
    EXPECT_TRUE(banner_size_acceptable(16384, 16384));
    EXPECT_FALSE(banner_size_acceptable(16385, 10));
    EXPECT_FALSE(banner_size_acceptable(10, 16385));
    EXPECT_FALSE(banner_size_acceptable(0, 10));
    // Each side has to be checked on its own: as a 32-bit product 4294967295 x 4294967295 wraps to
    // 1, which would pass a limit on the area.
    EXPECT_FALSE(banner_size_acceptable(4294967295u, 4294967295u));
}

TEST(PageShell, BannerTextureCoordinates) {
    // 1920 x 1080 on a strip 800 wide: f = (260/800) * (1920/1080) = 0.578
    BannerUv uv = banner_uv(800, 260, 1920, 1080);
    // v0 = (1 - f) / 2 = (1 - 0.578) / 2 = 0.211 and v1 = 1 - v0 = 0.789, a band from the middle
    // of the picture's height.
    EXPECT_NEAR(uv.v0, 0.2111, 1e-3);
    EXPECT_NEAR(uv.v1, 0.7889, 1e-3);
    BannerUv tall = banner_uv(400, 260, 2000, 1000);  // f = 1.3: outside 0..1
    // (1 - 1.3) / 2 = -0.15. At 400 wide the picture is 200 high in a strip of 260, so 30 above
    // and 30 below fall outside it, and 30 / 200 = 0.15. The result is not clamped.
    EXPECT_NEAR(tall.v0, -0.15, 1e-4);
    EXPECT_NEAR(tall.v1, 1.15, 1e-4);
}

TEST(PageShell, TheBannerFadesInFromItsArrival) {
    // Alpha is (now - arrived_at) / banner_fade_seconds, held between 0 and 1. pending comes
    // before the clock: its row gives 0 although now is five seconds past arrived_at.
    const struct {
        bool pending;
        double arrived_at, now;
        float alpha;
    } cases[] = {
        {true, 0.0, 5.0, 0.0f},                        // still being decoded
        {false, 2.0, 2.0, 0.0f},                       // arrives in this frame
        {false, 2.0, 2.0 + banner_fade_seconds / 2, 0.5f},
        {false, 2.0, 2.0 + banner_fade_seconds, 1.0f},
        {false, 2.0, 1.0, 0.0f},                       // a clock behind the arrival draws nothing
        {false, -1e9, 0.0, 1.0f},                      // there from the start: no fade
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(banner_alpha(c.pending, c.arrived_at, c.now), c.alpha) << c.pending << " " << c.now;
}

TEST(PresentPolicy, ResultDecidesTheNextFrame) {
    struct Case {
        uint32_t result;
        AfterPresent next;
    };
    // The codes written as numbers show the rule for results without an answer of their own. An
    // HRESULT with its top bit set is a failure, as 0x887A0001 and 0x8007000E are, and leads to a
    // pause. 0x087A0005 has the bit clear and the loop goes on.
    const Case cases[] = {
        {present_ok, AfterPresent::go_on},
        {present_occluded, AfterPresent::wait_occluded},
        {present_device_removed, AfterPresent::recreate_device},
        {present_device_reset, AfterPresent::recreate_device},
        {0x887A0001u /* DXGI_ERROR_INVALID_CALL */, AfterPresent::pause},
        {0x8007000Eu /* E_OUTOFMEMORY */, AfterPresent::pause},
        {0x087A0005u /* DXGI_STATUS_MODE_CHANGED */, AfterPresent::go_on},
    };
    for (const Case& c : cases)
        EXPECT_EQ(after_present_result(c.result), c.next) << std::hex << c.result;
}

TEST(ProgressPanel, TheFailureLineIsTheLastErrorElseTheLastLineWithText) {
    // Lines of spaces alone count as empty. A control character comes out as U+FFFD, the bytes EF
    // BF BD: the escape and the carriage return each become one, while the "[31m" after the escape
    // stays as ordinary text. With no text in any line the result is empty.
    const struct {
        const char* what;
        std::vector<std::string> lines;
        std::string shown;
    } cases[] = {
        {"the last ERROR wins over later lines",
         {"== 3/7 Extracting", "ERROR: first", "ERROR: the files could not be extracted from C:\\users\\de\\disc.iso",
          "Press any key", ""},
         "ERROR: the files could not be extracted from C:\\users\\de\\disc.iso"},
        {"no ERROR: the last line with text", {"== 2/7 Tools", "download stopped", "   ", ""}, "download stopped"},
        {"control characters are not drawn", {"ERROR: bad\x1b[31m\r"}, "ERROR: bad\xEF\xBF\xBD[31m\xEF\xBF\xBD"},
        {"nothing at all", {"", " "}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(failure_line(c.lines), c.shown) << c.what;
}
