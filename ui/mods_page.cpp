// Page 3: the installed mods in application order, on/off and up/down.
#include "ui/mods_page.h"

#include <algorithm>
#include <utility>

#include "base/paths.h"
#include "base/platform.h"
#include "config/mod_list.h"
#include "imgui.h"
#include "imgui_internal.h"
#include "state/launcher_state.h"
#include "state/saved_files.h"
#include "ui/outside_windows.h"
#include "ui/shell_actions.h"
#include "ui/widgets.h"

void draw_mods_page(float available_width) {
    section_header("INSTALLED MODS");
    std::vector<ModEntry>& mods = g_state.mod_list;
    if (mods.empty())
        hint_text("No mods installed. Put each mod in its own folder inside mods\\ (docs\\MODDING.md).");
    const float s = g_state.ui_scale;
    float x_arrows = std::min(available_width, 620.0f * s) - 90 * s;
    // A move's focus: the moved mod's other arrow, when the one pressed is
    // now disabled (the mod reached an end of the list).
    static std::string moved_folder;
    static bool moved_up = false;
    size_t move_from = 0, move_to = 0;
    // Only the rows in view are drawn (a thousand mods cost what a screenful
    // does); the rows a moved mod's focus may go to are drawn as well.
    ImGuiListClipper clipper;
    clipper.Begin((int)mods.size(), ImGui::GetFrameHeightWithSpacing());
    if (!moved_folder.empty() && !mods.empty()) {
        clipper.IncludeItemByIndex(0);
        clipper.IncludeItemByIndex((int)mods.size() - 1);
    }
    while (clipper.Step()) {
        for (size_t i = (size_t)clipper.DisplayStart; i < (size_t)clipper.DisplayEnd; ++i) {
            // Known by its folder, not its place: the focus moves with the mod.
            ImGui::PushID(mods[i].folder.c_str());
            if (ImGui::Checkbox("##on", &mods[i].enabled))
                g_state.mods_dirty = true;
            bool row_focused = ImGui::IsItemFocused();
            ImGui::SameLine();
            // The title stops before the arrows; the whole of it on hover and focus.
            float room = x_arrows - ImGui::GetCursorPosX() - ImGui::GetStyle().ItemSpacing.x;
            bool cut = text_in_width(mods[i].title, room, ImGui::GetStyle().Colors[ImGuiCol_Text]);
            ImGui::SameLine(x_arrows);
            ImGui::BeginDisabled(i == 0);
            bool up = ImGui::ArrowButton("up", ImGuiDir_Up);
            row_focused |= ImGui::IsItemFocused();
            if (!moved_folder.empty() && moved_folder == mods[i].folder && !moved_up && i + 1 == mods.size() && i > 0) {
                ImGui::SetFocusID(ImGui::GetItemID(), ImGui::GetCurrentWindow());
                moved_folder.clear();
            }
            ImGui::EndDisabled();
            ImGui::SameLine();
            ImGui::BeginDisabled(i + 1 == mods.size());
            bool down = ImGui::ArrowButton("down", ImGuiDir_Down);
            row_focused |= ImGui::IsItemFocused();
            if (!moved_folder.empty() && moved_folder == mods[i].folder && moved_up && i == 0 && mods.size() > 1) {
                ImGui::SetFocusID(ImGui::GetItemID(), ImGui::GetCurrentWindow());
                moved_folder.clear();
            }
            ImGui::EndDisabled();
            if (cut && row_focused && GImGui->NavCursorVisible)
                ImGui::SetTooltip("%s", mods[i].title.c_str());
            ImGui::PopID();
            if (up || down) {
                move_from = i;
                move_to = up ? i - 1 : i + 1;
            }
        }
    }
    // After the list: each mod is drawn once a frame, in the order of the frame's start.
    if (move_from != move_to) {
        moved_folder = mods[move_from].folder;
        moved_up = move_to < move_from;
        std::swap(mods[move_from], mods[move_to]);
        g_state.mods_dirty = true;
    }
    hint_text("Applied top to bottom: when two mods replace the same file, the lower one wins.");
    if (ImGui::Button("Open the mods folder")) {
        create_folder(root_path(L"mods"));
        open_outside(root_path(L"mods"));
    }
    ImGui::SameLine();
    if (ImGui::Button("Look again"))
        scan_mods();  // no save first: a pending edit is replaced by the file, the flag stays
}
