// The automation runs' pure parts: assignments, summary, report texts.
#include <gtest/gtest.h>

#include "app/automation.h"
#include "config/button_map.h"
#include "state/saved_files.h"

namespace {
// Puts the shared g_state back both before and after a test. The destructor also runs when an
// ASSERT leaves the test early, and reset() is static so a test can start afresh half-way.
struct CleanState {
    CleanState() { reset(); }
    ~CleanState() { reset(); }
    static void reset() {
        g_state.game_settings = GameSettings();
        reset_bindings();
        g_state.settings_dirty = g_state.controls_dirty = false;
        g_state.test_log.clear();
    }
};
}  // namespace

TEST(Automation, AssignmentsAfterTheFirstSemicolon) {
    // Flattens the parsed list into one string, so a single comparison covers the number of
    // assignments, their order and both halves of each.
    auto names = [](const std::string& request) {
        std::string out;
        for (const TestAssignment& a : parse_test_assignments(request))
            out += a.name + "=" + a.value + "|";
        return out;
    };
    EXPECT_EQ(names("20;fov=90,key.A=K"), "fov=90|key.A=K|");
    EXPECT_EQ(names("5"), "");
    EXPECT_EQ(names("5;"), "");
    // An entry without "=" and the empty one between two commas are dropped without ending the
    // parse.
    EXPECT_EQ(names("5;novalue,,x=1=2;y=3"), "x=1=2;y=3|");  // the first "=" splits; later ";" are text
    EXPECT_DOUBLE_EQ(test_time_limit("20;fov=90"), 20.0);
    EXPECT_DOUBLE_EQ(test_time_limit("2.5"), 2.5);
    // A request that does not begin with a number gives a limit of 0.
    EXPECT_DOUBLE_EQ(test_time_limit("abc"), 0.0);
}

TEST(Automation, AssignmentRules) {
    CleanState clean;
    // Four good entries come first, then six that must each be passed over: a pad row without a
    // binding, an empty and an unknown key name, a name in the wrong letter case, "pad" without a
    // row, and an unknown setting.
    apply_test_assignments(parse_test_assignments("1;fov=200,show_fps=1x,key.A=K,pad.B=x,pad.STICK_UP=a,key.=Q,"
                                                  "key.nope=Q,Fov=90,pad=1,unknown=3"));
    // Also shows that names are case-sensitive: had the later "Fov=90" matched, this would be 90.
    EXPECT_EQ(g_state.game_settings.fov, 200);  // no clamping here
    // The value was "1x": the number is read and the text after it ignored.
    EXPECT_EQ(g_state.game_settings.show_fps, 1);
    EXPECT_TRUE(g_state.settings_dirty);
    EXPECT_EQ(g_state.key_bindings[0], "K");
    EXPECT_EQ(g_state.pad_bindings[1], "x");
    EXPECT_EQ(g_state.pad_bindings[12], "");   // rows 13-20 have no controller binding
    EXPECT_TRUE(g_state.controls_dirty);
    Bindings keys, pads;
    reset_bindings(keys, pads);
    // Starts at 1 because row 0 was just set to "K". Every other row must still equal the fresh
    // defaults, so neither "key." nor "key.nope" landed anywhere.
    for (int row = 1; row < binding_row_count; ++row)
        EXPECT_EQ(g_state.key_bindings[row], keys[row]) << row;

    // The first half left controls_dirty set; without this reset the check below could not tell
    // who set it.
    CleanState::reset();
    apply_test_assignments(parse_test_assignments("1;pad.C_UP=a"));
    EXPECT_FALSE(g_state.controls_dirty);      // a pad row without a binding changes nothing
}

TEST(Automation, SummaryAndLogLines) {
    CleanState clean;
    GameSettings s;
    s.fov = 90;
    s.pc_fps = -1;
    // Only fov and pc_fps were set; the rest are the defaults of GameSettings, so changing a
    // default changes this line too.
    EXPECT_EQ(settings_summary(s), "screen=0 show_fps=0 glimmerstone_shop=0 fullscreen=0 framerate=1 pc_fps=-1 "
                                   "hud_stretch=0 fov=90 pad_background=1 sharpness=0");
    log_test_line("PLAY: %s", "Running");
    log_test_line("game closed after %.1f s, exit code %lu", 3.26, 3ul);
    EXPECT_EQ(g_state.test_log, "PLAY: Running\ngame closed after 3.3 s, exit code 3\n");
    g_state.test_log.clear();
    // A message is cut to 511 characters, and the line end is added after the cut, so a long line
    // cannot run into the next one.
    log_test_line("%s", std::string(600, 'x').c_str());
    EXPECT_EQ(g_state.test_log, std::string(511, 'x') + "\n");
}

TEST(Automation, InstallVerdictsAndReport) {
    struct Case {
        InstallFacts facts;
        std::string line;
    };
    // The first two rows differ only in the disc, which alone turns the launcher's PASS into FAIL.
    // The Switch installer passes with neither game nor disc. Exit code 0 does not save a failed
    // or unstarted install, and 4294967295 must print unsigned.
    const Case cases[] = {
        {{Launcher, Succeeded, 0, true, true, "Installed. Press PLAY."},
         "PASS: install done, setup exit code 0, game built yes, disc in baserom yes, status \"Installed. Press PLAY.\"\n"},
        {{Launcher, Succeeded, 0, true, false, "Installed. Press PLAY."},
         "FAIL: install done, setup exit code 0, game built yes, disc in baserom no, status \"Installed. Press PLAY.\"\n"},
        {{Launcher, Failed, 0, false, false, "Could not start the setup (PowerShell)."},
         "FAIL: install failed, setup exit code 0, game built no, disc in baserom no, status \"Could not start the setup (PowerShell).\"\n"},
        {{SwitchInstaller, Succeeded, 0, false, false, "Done."},
         "PASS: install done, setup exit code 0, game built no, disc in baserom no, status \"Done.\"\n"},
        {{AndroidInstaller, Idle, 0, false, false, ""},
         "FAIL: install not started, setup exit code 0, game built no, disc in baserom no, status \"\"\n"},
        {{AndroidInstaller, Failed, 4294967295u, false, false, "x"},
         "FAIL: install failed, setup exit code 4294967295, game built no, disc in baserom no, status \"x\"\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(install_report(c.facts, {}), c.line);

    std::vector<std::string> forty;
    for (int i = 1; i <= 40; ++i)
        forty.push_back("line " + std::to_string(i));
    std::string report = install_report(cases[0].facts, forty);
    std::string expected = cases[0].line;
    // Of the 40 log lines only the last 15 (26 to 40) are reported, each indented by two blanks.
    for (int i = 26; i <= 40; ++i)
        expected += "  line " + std::to_string(i) + "\n";
    EXPECT_EQ(report, expected);
}

TEST(Automation, UpdateReport) {
    // An applied update leaves its message out of the report, while a failed one puts it after the
    // byte count.
    EXPECT_EQ(update_report(UpdateState::applied, "v1.5.0", 2048, "ignored", {"Unpacking the update...", "Updated."}),
              "PASS: update to v1.5.0, 2048 bytes\n  Unpacking the update...\n  Updated.\n");
    EXPECT_EQ(update_report(UpdateState::failed, "v1.5.0", 0, "Download cancelled.", {}),
              "FAIL: update to v1.5.0, 0 bytes, Download cancelled.\n");
    EXPECT_EQ(std::string(no_update_report), "FAIL: no update found\n");
    EXPECT_EQ(std::string(no_update_report).size(), 22u);
}
