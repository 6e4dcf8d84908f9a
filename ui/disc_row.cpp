// The disc image's row on the Play and install pages: "Select disc..." (the
// finder or the system dialog), the chosen path, and the disc check's line.
#include "ui/disc_row.h"

#include "disc/disc_check.h"
#include "imgui.h"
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
    ImGui::SameLine();
    ImGui::TextUnformatted(g_state.disc_image_path.empty() ? "no disc image selected"
                                                           : shorten_path(g_state.disc_image_path, limit).c_str());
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
