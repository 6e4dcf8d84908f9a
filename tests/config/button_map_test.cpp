// The button map parser and writer, the tables and the display names.
#include <gtest/gtest.h>

#include "config/button_map.h"
#include "imgui.h"
#include "ui/key_names.h"

namespace {

// The writer puts these three lines first and the tests compare the saved file byte for byte, so a
// change to the launcher's wording has to be made here as well.
const std::string header =
    "# Button map for the PC version (saved by the launcher's Controls page). key.* = SDL key names,\n"
    "# pad.* = SDL controller buttons (a b x y leftshoulder rightshoulder lefttrigger righttrigger start\n"
    "# back leftstick rightstick dpup dpdown dpleft dpright) or none. Delete this file for the defaults.\n";

// Lines run in table order: a key line for all 20 rows, then a pad line for the first 12, A to
// DPAD_RIGHT. The stick and C rows get no pad line.
const std::string default_file = header +
    "key.A=J\nkey.B=K\nkey.X=L\nkey.Y=I\nkey.Z=P\nkey.L=U\nkey.R=O\nkey.START=Return\nkey.DPAD_UP=T\n"
    "key.DPAD_DOWN=G\nkey.DPAD_LEFT=F\nkey.DPAD_RIGHT=H\nkey.STICK_UP=W\nkey.STICK_DOWN=S\nkey.STICK_LEFT=A\n"
    "key.STICK_RIGHT=D\nkey.C_UP=Up\nkey.C_DOWN=Down\nkey.C_LEFT=Left\nkey.C_RIGHT=Right\n"
    "pad.A=a\npad.B=b\npad.X=x\npad.Y=y\npad.Z=rightshoulder\npad.L=lefttrigger\npad.R=righttrigger\n"
    "pad.START=start\npad.DPAD_UP=dpup\npad.DPAD_DOWN=dpdown\npad.DPAD_LEFT=dpleft\npad.DPAD_RIGHT=dpright\n";

struct Map {
    Bindings keys, pads;
    // The reset comes first because the parsed lines go on top of the defaults. A row the text
    // does not name keeps its default, so a one-line text can be judged against J and a for row A.
    explicit Map(const std::string& text) {
        reset_bindings(keys, pads);
        parse_bindings(text, keys, pads);
    }
    std::string text() const { return bindings_text(keys, pads); }
};

}  // namespace

TEST(ButtonMap, DefaultsWriteTheExactFile) {
    Map map("");
    EXPECT_EQ(map.text(), default_file);
    EXPECT_EQ(Map(default_file).text(), default_file);
    // Rows 12 to 19 hold an empty string, which is not the same as "none", the value that stands
    // for no button on a row that can take one.
    for (int row = pad_binding_row_count; row < binding_row_count; ++row)
        EXPECT_EQ(map.pads[row], "");
}

TEST(ButtonMap, LineRules) {
    // The row is the one looked at after loading. A line the parser passes over therefore shows up
    // as that row's defaults, such as J and a for A.
    struct Case {
        std::string text;
        const char* row;
        std::string key;
        std::string pad;
    };
    const Case cases[] = {
        {"pad.STICK_UP=a\n", "STICK_UP", "W", ""},     // no controller binding on rows 13-20
        {"key.a=K\n", "A", "J", "a"},                  // row names are case-sensitive
        {"KEY.A=K\n", "A", "J", "a"},                  // so is the prefix
        {"key.A = K\n", "A", "J", "a"},                // "A " is no row
        {"key.A=\n", "A", "", "a"},                    // unbound
        {"pad.Z=none\n", "Z", "P", "none"},
        {"pad.Z=paddle1\n", "Z", "P", "paddle1"},      // unknown names are kept
        {"key.A=J\r\nkey.A=Space\r\n", "A", "Space", "a"},
        {"key.B=K\nkey.A=K\n", "A", "K", "a"},         // conflicts load as they stand
        {"key.=x\nkey.\npad\n# key.A=Q\n\n", "A", "J", "a"},
    };
    for (const Case& c : cases) {
        Map map(c.text);
        int row = binding_row(c.row);
        // A name without a row gives -1, which must not reach the index below.
        ASSERT_GE(row, 0);
        EXPECT_EQ(map.keys[row], c.key) << c.text;
        EXPECT_EQ(map.pads[row], c.pad) << c.text;
    }
    // Unknown names survive a save; user comments do not.
    std::string saved = Map("# mine\npad.Z=paddle1\n").text();
    EXPECT_NE(saved.find("pad.Z=paddle1\n"), std::string::npos);
    EXPECT_EQ(saved.find("# mine"), std::string::npos);
    EXPECT_EQ(saved.find("pad.STICK_UP"), std::string::npos);
}

TEST(ButtonMap, DisplayNames) {
    EXPECT_EQ(key_display_name("Return"), "Enter");
    EXPECT_EQ(key_display_name("Keypad Enter"), "Keypad Enter");
    EXPECT_EQ(pad_display_name("none"), "(none)");
    EXPECT_EQ(pad_display_name("leftshoulder"), "LB");
    EXPECT_EQ(pad_display_name("paddle1"), "paddle1");
    EXPECT_EQ(pad_display_name("A"), "A");  // exact match only
}

TEST(ButtonMap, KeyNamesFollowTheVocabulary) {
    // An empty string means the key has no name to bind. ImGui keeps gamepad and mouse inputs in
    // the same enum as keys, so those need an answer too.
    const std::pair<ImGuiKey, std::string> cases[] = {
        {ImGuiKey_0, "0"}, {ImGuiKey_9, "9"}, {ImGuiKey_A, "A"}, {ImGuiKey_Z, "Z"}, {ImGuiKey_F2, "F2"},
        {ImGuiKey_F10, "F10"}, {ImGuiKey_F12, "F12"}, {ImGuiKey_Keypad5, "Keypad 5"}, {ImGuiKey_Enter, "Return"},
        {ImGuiKey_Backslash, "\\"}, {ImGuiKey_GraveAccent, "`"}, {ImGuiKey_KeypadEnter, "Keypad Enter"},
        {ImGuiKey_F1, ""}, {ImGuiKey_F11, ""}, {ImGuiKey_F13, ""}, {ImGuiKey_Escape, ""}, {ImGuiKey_PrintScreen, ""},
        {ImGuiKey_KeypadDecimal, ""}, {ImGuiKey_KeypadAdd, ""}, {ImGuiKey_LeftSuper, ""}, {ImGuiKey_NumLock, ""},
        {ImGuiKey_GamepadStart, ""}, {ImGuiKey_MouseLeft, ""}, {ImGuiKey_Oem102, ""}, {ImGuiKey_AppBack, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(key_name_for(c.first), c.second) << (int)c.first;
}

// pad_display_name hands back an unknown name as it came, so a result that differs from its input
// shows that the name is in its table. A default whose display name equalled its SDL name would
// fail here.
TEST(ButtonMap, TablesAreConsistent) {
    // Every default controller name is in the list the page offers.
    for (int row = 0; row < pad_binding_row_count; ++row)
        EXPECT_NE(pad_display_name(binding_actions[row].default_pad), binding_actions[row].default_pad);
    // Rows count from 0: 11 is the last that takes a controller button and 19 the last of all.
    EXPECT_EQ(binding_row("DPAD_RIGHT"), 11);
    EXPECT_EQ(binding_row("C_RIGHT"), 19);
    EXPECT_EQ(binding_row("c_right"), -1);
}
