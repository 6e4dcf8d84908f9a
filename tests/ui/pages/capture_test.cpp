// Key and controller capture, on the Controls page driven headless, with the
// four pad words fed by the test.
#include <gtest/gtest.h>

#include "config/button_map.h"
#include "state/launcher_state.h"
#include "state/saved_files.h"
#include "tests/ui/pages/ui_driver.h"
#include "ui/input_capture.h"

namespace {

uint32_t pad_words[4];
bool pad_connected[4];

bool fake_pads(int index, PadReading* reading) {
    if (!pad_connected[index])
        return false;
    reading->word = pad_words[index];
    return true;
}

uint32_t triggers(uint32_t left, uint32_t right) { return (left << 16) | (right << 24); }

struct Capture : testing::Test {
    UiDriver ui;
    PadReader saved_reader = nullptr;
    void SetUp() override {
        reset_ui_state();
        reset_bindings();
        g_state.page = Page::controls;
        g_state.capture_row = -1;
        for (int i = 0; i < 4; ++i) {
            pad_words[i] = 0;
            pad_connected[i] = false;
        }
        saved_reader = set_pad_reader(fake_pads);
        reset_pad_poller();
        ui.height = 1600;  // the whole table in view
        ui.frame();
    }
    void TearDown() override {
        set_pad_reader(saved_reader);
        g_state.capture_row = -1;
        reset_ui_state();
    }
    // The boxes of one column, top to bottom: the caption differs, the raw label ends in ##box.
    ImRect box(int row, bool pad) {
        std::vector<const SeenItem*> boxes;
        for (const auto& entry : ui.items)
            if (entry.second.frame == ui.frame_number && entry.second.raw_label.size() > 5 &&
                entry.second.raw_label.compare(entry.second.raw_label.size() - 5, 5, "##box") == 0)
                boxes.push_back(&entry.second);
        std::vector<const SeenItem*> column;
        float split = 0;
        for (const SeenItem* b : boxes)
            split = std::max(split, b->rect.Min.x);
        for (const SeenItem* b : boxes)
            if ((b->rect.Min.x == split) == pad)
                column.push_back(b);
        std::sort(column.begin(), column.end(), [](auto a, auto b) { return a->rect.Min.y < b->rect.Min.y; });
        return column.at(row)->rect;
    }
    void press_same_frame(std::initializer_list<ImGuiKey> keys) {
        ImGuiIO& io = ImGui::GetIO();
        for (ImGuiKey key : keys)
            io.AddKeyEvent(key, true);
        ui.frame();
        for (ImGuiKey key : keys)
            io.AddKeyEvent(key, false);
        ui.frame();
    }
};

}  // namespace

TEST(PadPress, PriorityAndTriggerCrossing) {
    struct Case {
        const char* what;
        uint32_t now, previous;
        std::string name;
    };
    const Case cases[] = {
        {"A and B together", 0x1000 | 0x2000, 0, "a"},
        {"held A, new B", 0x1000 | 0x2000, 0x1000, "b"},
        {"button beats trigger", 0x0001 | triggers(255, 0), 0, "dpup"},
        {"left trigger crossing", triggers(129, 0), triggers(128, 0), "lefttrigger"},
        {"left trigger resting high", triggers(200, 0), triggers(200, 0), ""},
        {"at 128 is not pressed", triggers(128, 0), 0, ""},
        {"right trigger", triggers(0, 255), 0, "righttrigger"},
        {"left before right", triggers(255, 255), 0, "lefttrigger"},
        {"shoulder before start", 0x0100 | 0x0010, 0, "leftshoulder"},
        {"released button", 0, 0x1000, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(new_pad_press(c.now, c.previous), c.name) << c.what;
}

TEST_F(Capture, ControllerWaitTakesTheFirstNewPress) {
    pad_connected[0] = pad_connected[1] = true;
    pad_words[0] = 0x1000;  // A held at the click
    ui.click_at(box(1, true).GetCenter());
    EXPECT_EQ(g_state.capture_row, 1);
    EXPECT_TRUE(g_state.capture_is_pad);
    ui.frame();
    EXPECT_TRUE(ui.visible("press a button..."));
    ui.frame();
    EXPECT_EQ(g_state.capture_row, 1);  // the held A is not taken
    pad_words[1] = 0x4000;              // pad 2 presses X
    ui.frame();
    EXPECT_EQ(g_state.capture_row, -1);
    EXPECT_EQ(g_state.pad_bindings[1], "x");
    EXPECT_TRUE(g_state.controls_dirty);
}

// A pad leaves the wait by itself: a tap of B binds B, holding B cancels,
// and in a keyboard box B cancels at once.
TEST_F(Capture, HoldingBCancelsAControllerWaitAndATapBindsIt) {
    pad_connected[0] = true;
    ui.click_at(box(2, true).GetCenter());
    ASSERT_EQ(g_state.capture_row, 2);
    std::string before = g_state.pad_bindings[2];
    pad_words[0] = 0x2000;  // B down...
    ui.frame();
    EXPECT_EQ(g_state.capture_row, 2);
    pad_words[0] = 0;  // ...and up again at once: B is the binding
    ui.frame();
    EXPECT_EQ(g_state.capture_row, -1);
    EXPECT_EQ(g_state.pad_bindings[2], "b");

    g_state.pad_bindings[2] = before;
    ui.click_at(box(2, true).GetCenter());
    ASSERT_EQ(g_state.capture_row, 2);
    pad_words[0] = 0x2000;
    int frames = 0;
    while (g_state.capture_row == 2 && frames < 200) {  // 60 frames a second here
        ui.frame();
        ++frames;
    }
    EXPECT_EQ(g_state.capture_row, -1);
    EXPECT_GE(frames, (int)(back_hold_seconds * 60) - 1);  // a hold, not a tap
    EXPECT_LT(frames, (int)(back_hold_seconds * 60) + 5);
    EXPECT_EQ(g_state.pad_bindings[2], before);  // nothing bound
    pad_words[0] = 0;
    ui.frame();

    ui.click_at(box(3, false).GetCenter());  // a keyboard box, left by the pad
    ASSERT_EQ(g_state.capture_row, 3);
    ASSERT_FALSE(g_state.capture_is_pad);
    std::string key_before = g_state.key_bindings[3];
    pad_words[0] = 0x2000;
    ui.frame();
    EXPECT_EQ(g_state.capture_row, -1);
    EXPECT_EQ(g_state.key_bindings[3], key_before);
}

TEST_F(Capture, RestingTriggerNeedsToDropFirst) {
    pad_connected[2] = true;
    pad_words[2] = triggers(200, 0);
    ui.click_at(box(0, true).GetCenter());
    ui.frame();
    EXPECT_EQ(g_state.capture_row, 0);
    pad_words[2] = triggers(100, 0);
    ui.frame();
    EXPECT_EQ(g_state.capture_row, 0);
    pad_words[2] = triggers(129, 0);
    ui.frame();
    EXPECT_EQ(g_state.pad_bindings[0], "lefttrigger");
}

TEST_F(Capture, KeyboardRules) {
    struct Case {
        std::vector<ImGuiKey> keys;  // pressed in one frame
        std::string stored;          // empty: the wait goes on
    };
    const Case cases[] = {
        {{ImGuiKey_F1}, ""},
        {{ImGuiKey_F11}, ""},
        {{ImGuiKey_PrintScreen}, ""},
        {{ImGuiKey_Keypad5}, "Keypad 5"},
        {{ImGuiKey_Enter}, "Return"},
        {{ImGuiKey_Q, ImGuiKey_Tab}, "Tab"},  // Tab comes first in the key order
        {{ImGuiKey_F1, ImGuiKey_K}, "K"},     // an unnamed key is passed over
    };
    for (const Case& c : cases) {
        reset_bindings();
        g_state.capture_row = -1;
        ui.frame();
        ui.click_at(box(2, false).GetCenter());
        ASSERT_EQ(g_state.capture_row, 2);
        ImGuiIO& io = ImGui::GetIO();
        for (ImGuiKey key : c.keys)
            io.AddKeyEvent(key, true);
        ui.frame();
        for (ImGuiKey key : c.keys)
            io.AddKeyEvent(key, false);
        ui.frame();
        if (c.stored.empty()) {
            EXPECT_EQ(g_state.capture_row, 2);
            EXPECT_EQ(g_state.key_bindings[2], "L");
        } else {
            EXPECT_EQ(g_state.capture_row, -1);
            EXPECT_EQ(g_state.key_bindings[2], c.stored);
        }
    }
    // "Return" shows as "Enter".
    g_state.capture_row = -1;
    g_state.key_bindings[2] = "Return";
    ui.frame();
    EXPECT_TRUE(ui.visible("Enter"));
}

TEST_F(Capture, EscapeSecondClickTimeoutAndLeavingThePage) {
    ui.click_at(box(0, false).GetCenter());
    press_same_frame({ImGuiKey_Escape});
    EXPECT_EQ(g_state.capture_row, -1);
    EXPECT_EQ(g_state.key_bindings[0], "J");

    ui.click_at(box(0, false).GetCenter());
    ui.click_at(box(0, false).GetCenter());  // the waiting box again
    EXPECT_EQ(g_state.capture_row, -1);

    ui.click_at(box(0, false).GetCenter());
    ui.click_at(box(3, false).GetCenter());  // another box takes the wait
    EXPECT_EQ(g_state.capture_row, 3);
    ui.frame();
    EXPECT_TRUE(ui.visible("J"));            // the first shows its binding again

    g_state.capture_started = ImGui::GetTime() - 8.1;
    ui.frame();
    EXPECT_EQ(g_state.capture_row, -1);

    // Away from the page the wait is not processed; on return it has expired.
    ui.click_at(box(1, false).GetCenter());
    g_state.page = Page::graphics;
    ui.frame();
    g_state.capture_started = ImGui::GetTime() - 20;
    ui.frame();
    EXPECT_EQ(g_state.capture_row, 1);
    g_state.page = Page::controls;
    ui.frame();
    EXPECT_EQ(g_state.capture_row, -1);
    EXPECT_FALSE(g_state.controls_dirty);
}

TEST_F(Capture, NoControllerMeansTheWaitEndsOnlyByEscapeClickOrTimeout) {
    ui.click_at(box(0, true).GetCenter());
    for (int i = 0; i < 30; ++i)
        ui.frame();
    EXPECT_EQ(g_state.capture_row, 0);
    press_same_frame({ImGuiKey_K});  // keys do not end a controller wait
    EXPECT_EQ(g_state.capture_row, 0);
    EXPECT_EQ(g_state.pad_bindings[0], "a");
}
