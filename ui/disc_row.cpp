// The disc image's row on the Play and install pages: "Select disc..." (the
// finder or the system dialog), the chosen path, and the disc check's line.
#include "ui/disc_row.h"

#include "disc/disc_check.h"
#include "imgui.h"
#include "imgui_internal.h"
#include "state/disc_choice.h"
#include "state/launcher_state.h"
#include "ui/finder.h"
#include "ui/focus_road.h"
#include "ui/reading_order.h"
#include "ui/widgets.h"

void disc_image_row(size_t limit) {
    picker_button("Select disc...", FinderKind::disc);
    reading_order_item();
    focus_if_asked(FocusStep::select_disc);
    std::string shown =
        g_state.disc_image_path.empty() ? "no disc image selected" : shorten_path(g_state.disc_image_path, limit);
    ImGui::SameLine();
    // Where the buttons before it leave only a sliver (a failed build's row),
    // the path goes below them rather than wrapping a few letters a line; with
    // room for some ten letters it stays beside the button and wraps there.
    // (The page's columns end at the text wrap position.)
    float wrap_at = ImGui::GetCurrentWindow()->DC.TextWrapPos;
    float room = wrap_at > 0 ? wrap_at - ImGui::GetCursorPosX() : ImGui::GetContentRegionAvail().x;
    if (ImGui::CalcTextSize(shown.c_str()).x > room && room < 10 * ImGui::GetFontSize())
        ImGui::NewLine();
    ImGui::TextUnformatted(shown.c_str());
    disc_check_line(g_state.disc_check, g_state.disc_image_path, true);
}

void disc_check_line(const DiscCheck& check, const std::wstring& path, bool may_cancel) {
    if (path.empty() || check.path != path || check.status == DiscStatus::none)
        return;
    const ImVec4& colour = check_is_good(check)                     ? colours::ok
                           : check.status == DiscStatus::checking ||
                                   check.status == DiscStatus::not_verified
                               ? colours::muted
                               : colours::error;
    ImGui::PushStyleColor(ImGuiCol_Text, colour);
    ImGui::TextWrapped("%s", check.line.c_str());
    ImGui::PopStyleColor();
    if (check.status == DiscStatus::checking && may_cancel) {
        ImGui::ProgressBar(check.percent / 100.0f, ImVec2(ImGui::GetContentRegionAvail().x * 0.6f, 0), "");
        ImGui::SameLine();
        if (ImGui::Button("Cancel###cancel_disc_check"))
            cancel_disc_check();
        reading_order_item();
    }
}
