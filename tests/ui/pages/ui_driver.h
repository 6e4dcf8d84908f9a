// A headless Dear ImGui context that runs draw_ui frame by frame and finds
// items by label through the test-engine hooks, to click them.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "imgui.h"
#include "imgui_internal.h"

struct SeenItem {
    std::string label;      // text before "##"
    std::string raw_label;
    ImRect rect;
    bool disabled = false;
    int frame = -1;
    ImGuiID window = 0;  // the window it was drawn in
};

struct UiDriver {
    float width = 1280, height = 820;
    bool window_active = true;  // the launcher's window is the foreground one
    double time = 0.0;
    int frame_number = 0;
    std::map<ImGuiID, SeenItem> items;
    std::string text;  // every text the latest frame drew, as Dear ImGui's log captures it
    // The capture above: while Dear ImGui logs, its list clipper draws every
    // line, so the benchmark turns it off to measure the launcher itself.
    bool capture_text = true;
    // Each frame first waits for a disc look and a browsed folder's listing
    // to end (the frames real ones take); benchmarks that time frames
    // switch it off.
    bool wait_for_disc_looks_first = true;

    UiDriver();
    ~UiDriver();
    // DejaVu Sans from the build machine's fonts, through the launcher's own
    // font set-up with no Segoe UI (the bitmap font is the default here).
    bool use_fallback_fonts(float scale = 1.0f);
    void frame();
    // The item of the latest frame whose label (text before "##") matches.
    const SeenItem* find(const std::string& label) const;
    // Every item of the latest frame with this full label, top to bottom.
    std::vector<const SeenItem*> find_all_raw(const std::string& raw_label) const;
    bool visible(const std::string& label) const { return find(label) != nullptr; }
    // 1 when the item is disabled, 0 when enabled; -1 (and a failed test)
    // when there is no such item, so a missing button never passes a check.
    int disabled(const std::string& label) const;
    bool shows(const std::string& words) const { return text.find(words) != std::string::npos; }
    // Moves the mouse to the item, presses and releases over two frames. An
    // item that is not there fails the test (and returns false).
    bool click(const std::string& label, float x_fraction = 0.5f);
    void frame_after_a_disc_look();
    void click_at(ImVec2 point);
    void press_key(ImGuiKey key);
};

// Resets the parts of the launcher state the pages read.
void reset_ui_state();
