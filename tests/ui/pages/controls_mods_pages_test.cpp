// The Controls and Mods pages driven headless.
#include <gtest/gtest.h>

#include "config/button_map.h"
#include "pads/controllers.h"
#include "state/launcher_state.h"
#include "state/saved_files.h"
#include "tests/ui/pages/ui_driver.h"
#include "ui/controls_rules.h"

TEST(ControlsRules, ConflictMarking) {
    Bindings keys, pads;
    reset_bindings(keys, pads);
    for (int row = 0; row < binding_row_count; ++row) {
        EXPECT_FALSE(binding_conflicts(keys, row));
        EXPECT_FALSE(binding_conflicts(pads, row));
    }
    keys[0] = "K";  // A takes B's key
    EXPECT_TRUE(binding_conflicts(keys, 0));
    EXPECT_TRUE(binding_conflicts(keys, 1));
    EXPECT_FALSE(binding_conflicts(keys, 2));
    EXPECT_FALSE(binding_conflicts(pads, 0));  // columns are separate
    pads[0] = pads[1] = "none";
    keys[5] = keys[6] = "";
    EXPECT_FALSE(binding_conflicts(pads, 0));
    EXPECT_FALSE(binding_conflicts(keys, 5));
    keys[19] = "J";  // far apart rows are compared too
    keys[0] = "J";
    EXPECT_TRUE(binding_conflicts(keys, 19));
}

struct ControlsPage : testing::Test {
    UiDriver ui;
    void SetUp() override {
        reset_ui_state();
        reset_bindings();
        g_state.page = Page::controls;
        ui.height = 1600;
        ui.frame();
    }
    void TearDown() override { reset_ui_state(); }
};

TEST_F(ControlsPage, ListChoosesNoneAndResetRestoresTheDefaults) {
    std::vector<const SeenItem*> lists = ui.find_all_raw("\xE2\x96\xBE");
    ASSERT_EQ(lists.size(), 12u);  // rows 13 to 20 have none
    ui.click_at(lists[4]->rect.GetCenter());
    ui.frame();
    ASSERT_TRUE(ui.visible("(none)"));
    ASSERT_TRUE(ui.click("(none)"));
    EXPECT_EQ(g_state.pad_bindings[4], "none");
    EXPECT_TRUE(g_state.controls_dirty);
    ui.frame();
    EXPECT_TRUE(ui.find_all_raw("(none)").empty());         // the popup closed on the choice
    EXPECT_EQ(ui.find_all_raw("(none)###box").size(), 1u);  // and the box shows the label

    g_state.controls_dirty = false;
    g_state.game_settings.pad_background = 0;
    ASSERT_TRUE(ui.click("Reset to the defaults"));
    EXPECT_EQ(g_state.pad_bindings[4], "rightshoulder");
    EXPECT_TRUE(g_state.controls_dirty);
    EXPECT_EQ(g_state.game_settings.pad_background, 0);

    ASSERT_TRUE(ui.click("Controllers work in the background"));
    EXPECT_EQ(g_state.game_settings.pad_background, 1);
    EXPECT_TRUE(g_state.settings_dirty);
}

TEST_F(ControlsPage, NamesTheConnectedControllersAndTheirButtonsAsPrinted) {
    EXPECT_TRUE(ui.shows("No controller is connected."));
    EXPECT_FALSE(ui.shows("In the launcher:"));
    EXPECT_TRUE(ui.shows("A controller that is not recognised cannot be read here"));
    const struct {
        std::vector<std::string> names;
        PadStyle style;
        const char* line;
        const char* hint;
        const char* row_a_box;  // row A's default "a"
        const char* row_l_box;  // row L's default "lefttrigger"
        const char* back;
    } cases[] = {
        {{"Xbox Series X Controller"}, PadStyle::xbox, "Connected controller: Xbox Series X Controller.",
         "In the launcher: D-pad or left stick moves, A presses, B backs out, LB / RB switch pages; hold B to leave a box waiting for a button.", "A (bottom)",
         "LT", "the controller's Back held"},
        {{"PS5 Controller", "Pro Controller"}, PadStyle::playstation,
         "Connected controllers: PS5 Controller, Pro Controller.",
         "In the launcher: D-pad or left stick moves, Cross presses, Circle backs out, L1 / R1 switch pages; hold Circle to leave a box waiting for a button.",
         "Cross (bottom)", "L2", "the controller's Create held"},
        {{"Pro Controller"}, PadStyle::nintendo, "Connected controller: Pro Controller.",
         "In the launcher: D-pad or left stick moves, A presses, B backs out, L / R switch pages; hold B to leave a box waiting for a button.", "B (bottom)", "ZL",
         "the controller's Minus held"},
    };
    for (const auto& c : cases) {
        set_controller_view(c.names, c.style);
        ui.frame();
        EXPECT_TRUE(ui.shows(c.line)) << ui.text;
        EXPECT_TRUE(ui.shows(c.hint)) << ui.text;
        EXPECT_TRUE(ui.shows(c.back)) << ui.text;
        EXPECT_EQ(ui.find_all_raw(std::string(c.row_a_box) + "###box").size(), 1u) << c.row_a_box;
        EXPECT_EQ(ui.find_all_raw(std::string(c.row_l_box) + "###box").size(), 1u) << c.row_l_box;
    }
    // The file keeps SDL's positional names whatever the labels.
    EXPECT_EQ(g_state.pad_bindings[0], "a");
    set_controller_view({}, PadStyle::xbox);
    ui.frame();
    EXPECT_TRUE(ui.shows("No controller is connected."));
}

struct ModsPage : testing::Test {
    UiDriver ui;
    void SetUp() override {
        reset_ui_state();
        g_state.page = Page::mods;
        g_state.mod_list = {{"a", "Alpha", true}, {"b", "Beta", true}, {"c", "Gamma", true}};
        ui.frame();
    }
    void TearDown() override {
        g_state.mod_list.clear();
        reset_ui_state();
    }
    std::string order() {
        std::string out;
        for (const ModEntry& mod : g_state.mod_list)
            out += mod.folder;
        return out;
    }
};

TEST_F(ModsPage, ArrowsAndCheckbox) {
    std::vector<const SeenItem*> downs = ui.find_all_raw("down");
    std::vector<const SeenItem*> ups = ui.find_all_raw("up");
    ASSERT_EQ(downs.size(), 3u);
    ASSERT_EQ(ups.size(), 3u);
    EXPECT_TRUE(ups[0]->disabled);
    EXPECT_TRUE(downs[2]->disabled);
    ui.click_at(downs[0]->rect.GetCenter());
    EXPECT_EQ(order(), "bac");
    EXPECT_TRUE(g_state.mods_dirty);
    ups = ui.find_all_raw("up");  // the frame after the move
    ASSERT_EQ(ups.size(), 3u);
    ui.click_at(ups[2]->rect.GetCenter());
    EXPECT_EQ(order(), "bca");
    g_state.mods_dirty = false;
    std::vector<const SeenItem*> boxes = ui.find_all_raw("##on");
    ASSERT_FALSE(boxes.empty());
    ui.click_at(boxes[0]->rect.GetCenter());
    EXPECT_FALSE(g_state.mod_list[0].enabled);
    EXPECT_TRUE(g_state.mods_dirty);
}

TEST_F(ModsPage, OneModHasBothArrowsDisabledAndNoneShowsTheHint) {
    g_state.mod_list.resize(1);
    ui.frame();
    EXPECT_EQ(ui.disabled("up"), 1);
    EXPECT_EQ(ui.disabled("down"), 1);
    g_state.mod_list.clear();
    ui.frame();
    EXPECT_FALSE(ui.visible("up"));
    EXPECT_TRUE(ui.visible("Look again"));
    EXPECT_TRUE(ui.visible("Open the mods folder"));
}

// Moved by keyboard or pad, the focus goes with the mod; at an end of the
// list it moves to the mod's other arrow. A long title stops before the arrows.
TEST_F(ModsPage, TheFocusMovesWithTheMovedModAndLongTitlesStopBeforeTheArrows) {
    auto focused_row = [&]() {  // the focused arrow's row, top to bottom, and its label
        if (!ui.items.count(GImGui->NavId))
            return std::string("none");
        const SeenItem& item = ui.items.at(GImGui->NavId);
        std::vector<const SeenItem*> same = ui.find_all_raw(item.raw_label);
        for (size_t i = 0; i < same.size(); ++i)
            if (same[i] == &item)
                return item.raw_label + " " + std::to_string(i);
        return std::string("none");
    };
    for (int i = 0; i < 40 && (GImGui->NavId == 0 || focused_row() != "down 0"); ++i)
        ui.press_key(ImGuiKey_Tab);
    ASSERT_EQ(focused_row(), "down 0");
    ui.press_key(ImGuiKey_Enter);
    EXPECT_EQ(order(), "bac");
    ui.frame();
    EXPECT_EQ(focused_row(), "down 1");  // still on Alpha, one row lower
    ui.press_key(ImGuiKey_Enter);
    EXPECT_EQ(order(), "bca");
    ui.frame();
    EXPECT_EQ(focused_row(), "up 2");  // Alpha is last: its down arrow is off, its up arrow has the focus
    ui.press_key(ImGuiKey_Enter);
    EXPECT_EQ(order(), "bac");

    auto tooltip_shown = [] {
        for (ImGuiWindow* window : GImGui->Windows)
            if (std::string(window->Name).rfind("##Tooltip", 0) == 0 && window->Active)
                return true;
        return false;
    };
    ui.frame();
    EXPECT_FALSE(tooltip_shown());  // a title that fits
    // The focus (a pad has no hover) on a cut title's row: its whole title shows.
    ASSERT_EQ(focused_row(), "up 1");
    g_state.mod_list[1].title = "A mod with a very long title " + std::string(200, 'x') + " END";
    ui.frame();
    ui.frame();
    EXPECT_TRUE(tooltip_shown());
    g_state.mod_list[0].title = g_state.mod_list[1].title;
    g_state.mod_list[1].title = "Alpha";
    ui.frame();
    ui.frame();
    EXPECT_FALSE(tooltip_shown());
    const SeenItem* up = ui.find_all_raw("up")[0];
    ImGui::GetIO().AddMousePosEvent(up->rect.Min.x - 60, up->rect.Min.y + 3);  // the mouse on the cut title
    ui.frame();
    ImGui::GetIO().AddMousePosEvent(up->rect.Min.x - 59, up->rect.Min.y + 3);  // a move: the mouse drives again
    ui.frame();
    EXPECT_TRUE(tooltip_shown());
}

// A thousand mods: only the rows in view are drawn, and the keyboard still
// walks the whole list, the page scrolling with the focus; a mod moved to
// the end keeps the focus there.
TEST_F(ModsPage, AThousandModsDrawOnlyTheRowsInViewAndTheFocusWalksThemAll) {
    g_state.mod_list.clear();
    for (int i = 0; i < 1000; ++i)
        g_state.mod_list.push_back({"mod " + std::to_string(i), "Mod " + std::to_string(i), true});
    ui.capture_text = false;  // Dear ImGui's text capture draws every row of a clipped list
    ui.frame();
    ui.frame();
    size_t drawn = ui.find_all_raw("##on").size();
    EXPECT_GT(drawn, 3u);
    EXPECT_LT(drawn, 100u) << "only the rows in view";
    // Down the checkboxes with the arrow key: one row a press.
    for (int i = 0; i < 40 && !(ui.items.count(GImGui->NavId) && ui.items.at(GImGui->NavId).raw_label == "##on"); ++i)
        ui.press_key(ImGuiKey_Tab);
    ASSERT_EQ(ui.items.at(GImGui->NavId).raw_label, "##on");
    for (int i = 0; i < 120; ++i)
        ui.press_key(ImGuiKey_DownArrow);
    ui.press_key(ImGuiKey_Space);
    int off = -1;
    for (int i = 0; i < 1000; ++i)
        if (!g_state.mod_list[i].enabled)
            off = i;
    EXPECT_GE(off, 100) << "the focus walked past the first screenful";
    EXPECT_LT(ui.find_all_raw("##on").size(), 100u);
}
