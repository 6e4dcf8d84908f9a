/*
 * Collects the page's controls as they are drawn and redirects an Up or Down move among them. The
 * calls go begin, then column and item as the page draws, then end, all within one frame and all
 * on one static record. The end step acts only on a move Dear ImGui has already submitted this
 * frame, and swaps it for a focus change when a further row exists in that direction.
 */
#include "ui/reading_order.h"

#include <vector>

#include "imgui.h"
#include "imgui_internal.h"

namespace {

struct Stop {
    ImGuiID id;
    int column;
    ImRect rect;
};

struct Order {
    std::vector<Stop> stops;
    bool active = false;
    int column = 0;
};

Order& order_of_the_page() {
    static Order order;
    return order;
}

std::vector<Stop>& stops() { return order_of_the_page().stops; }

// The overlap must exceed one pixel: rectangles from 10 to 30 and from 29 to 50 are two rows,
// since 29 is not below 30 - 1.
bool same_row(const Stop& a, const Stop& b) {
    return a.column == b.column && a.rect.Min.y < b.rect.Max.y - 1 && b.rect.Min.y < a.rect.Max.y - 1;
}

}  // namespace

void reading_order_begin() {
    stops().clear();
    order_of_the_page().active = true;
    order_of_the_page().column = 0;
}

void reading_order_column(int column) { order_of_the_page().column = column; }

void reading_order_item() {
    ImGuiContext& g = *GImGui;
    if (!order_of_the_page().active)
        return;
    int column = order_of_the_page().column;
    if (g.LastItemData.ID == 0 || (g.LastItemData.ItemFlags & (ImGuiItemFlags_Disabled | ImGuiItemFlags_NoNav)))
        return;
    stops().push_back({g.LastItemData.ID, column, g.LastItemData.NavRect});
}

void reading_order_end() {
    ImGuiContext& g = *GImGui;
    order_of_the_page().active = false;
    if (!g.NavMoveSubmitted || (g.NavMoveDir != ImGuiDir_Down && g.NavMoveDir != ImGuiDir_Up) ||
        (g.NavMoveFlags & ImGuiNavMoveFlags_IsTabbing))
        return;
    // Reading order: the left column top to bottom, then the right one.
    std::vector<Stop> order;
    for (int column = 0; column < 2; ++column)
        for (const Stop& stop : stops())
            if (stop.column == column)
                order.push_back(stop);
    int at = -1;
    for (int i = 0; i < (int)order.size(); ++i)
        if (order[i].id == g.NavId)
            at = i;
    if (at < 0)
        return;
    int next = -1;
    if (g.NavMoveDir == ImGuiDir_Down) {
        for (int i = at + 1; i < (int)order.size() && next < 0; ++i)
            if (!same_row(order[i], order[at]))
                next = i;
    } else {
        // With A alone, then B and C side by side, then D, Up from D meets C first; the second
        // loop walks back to B.
        for (int i = at - 1; i >= 0 && next < 0; --i)
            if (!same_row(order[i], order[at]))
                next = i;
        // The first control of that row, as reading starts it.
        while (next > 0 && same_row(order[next - 1], order[next]))
            --next;
    }
    if (next < 0)
        return;  // off the page's end: the sidebar or the footer, as Dear ImGui goes
    // Without this, Dear ImGui would still apply its own target at the end of the frame.
    ImGui::NavMoveRequestCancel();
    ImGui::SetFocusID(order[next].id, g.CurrentWindow);
    ImGui::ScrollToRect(g.CurrentWindow, order[next].rect);
}
