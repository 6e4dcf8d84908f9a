#include "ui/page_scroll.h"

#include <algorithm>

#include "imgui.h"
#include "imgui_internal.h"

namespace {

struct PageScroll {
    int page = -1;
    bool scrolls = false;  // the page was taller than its window, last frame
    ImGuiID down_from = 0;  // the page's control Down was pressed on, last frame
};

PageScroll& state() {
    static PageScroll scroll;
    return scroll;
}

bool down_pressed() {
    return ImGui::IsKeyPressed(ImGuiKey_DownArrow) || ImGui::IsKeyPressed(ImGuiKey_GamepadDpadDown) ||
           ImGui::IsKeyPressed(ImGuiKey_GamepadLStickDown);
}

}  // namespace

bool page_scrolls() { return state().scrolls; }

void page_scroll_before(int page) {
    PageScroll& s = state();
    if (page != s.page) {
        ImGui::SetNextWindowScroll(ImVec2(0, 0));
        s.page = page;
        s.down_from = 0;
    }
}

void page_scroll_after() {
    ImGuiContext& g = *GImGui;
    PageScroll& s = state();
    ImGuiWindow* page = ImGui::GetCurrentWindow();
    float top = ImGui::GetScrollY(), bottom = ImGui::GetScrollMaxY();
    s.scrolls = bottom > 0;
    float line = ImGui::GetTextLineHeightWithSpacing();
    float target = top;
    // Down on the last control found nothing below it in the page (the focus
    // stayed, or went on to the footer): while there is more of the page,
    // the page scrolls and the focus stays where it was.
    if (s.down_from != 0) {
        bool moved_on = g.NavId != s.down_from;
        bool left_page = g.NavWindow != page;
        if ((!moved_on || left_page) && top < bottom) {
            if (left_page)
                ImGui::SetFocusID(s.down_from, page);
            target = top + 4 * line;
        }
        s.down_from = 0;
    }
    if (down_pressed() && g.NavWindow == page && g.NavId != 0)
        s.down_from = g.NavId;
    float visible = page->InnerRect.GetHeight();
    if (ImGui::IsKeyPressed(ImGuiKey_PageDown))
        target = top + visible * 0.8f;
    if (ImGui::IsKeyPressed(ImGuiKey_PageUp))
        target = top - visible * 0.8f;
    // The right stick: up to about two pages a second.
    float stick = ImGui::GetKeyData(ImGuiKey_GamepadRStickDown)->AnalogValue -
                  ImGui::GetKeyData(ImGuiKey_GamepadRStickUp)->AnalogValue;
    target += stick * 2.0f * visible * g.IO.DeltaTime;
    target = std::max(0.0f, std::min(bottom, target));
    if (target != top)
        ImGui::SetScrollY(target);
}
