// Page 3: the installed mods in application order, on/off and up/down.
#include "ui/mods_page.h"

#include <algorithm>
#include <utility>

#include "base/paths.h"
#include "base/platform.h"
#include "config/mod_list.h"
#include "imgui.h"
#include "state/launcher_state.h"
#include "state/saved_files.h"
#include "ui/shell_actions.h"
#include "ui/widgets.h"

void draw_mods_page(float available_width) {
    section_header("INSTALLED MODS");
    std::vector<ModEntry>& mods = g_state.mod_list;
    if (mods.empty())
        hint_text("No mods installed. Put each mod in its own folder inside mods\\ (docs\\MODDING.md).");
    float x_arrows = std::min(available_width, 620.0f) - 90;
    for (size_t i = 0; i < mods.size(); ++i) {
        ImGui::PushID((int)i);
        if (ImGui::Checkbox("##on", &mods[i].enabled))
            g_state.mods_dirty = true;
        ImGui::SameLine();
        ImGui::TextUnformatted(mods[i].title.c_str());
        ImGui::SameLine(x_arrows);
        ImGui::BeginDisabled(i == 0);
        if (ImGui::ArrowButton("up", ImGuiDir_Up)) {
            std::swap(mods[i], mods[i - 1]);
            g_state.mods_dirty = true;
        }
        ImGui::EndDisabled();
        ImGui::SameLine();
        ImGui::BeginDisabled(i + 1 == mods.size());
        if (ImGui::ArrowButton("down", ImGuiDir_Down)) {
            // The moved entry is drawn once more, one row lower, this frame.
            std::swap(mods[i], mods[i + 1]);
            g_state.mods_dirty = true;
        }
        ImGui::EndDisabled();
        ImGui::PopID();
    }
    hint_text("Applied top to bottom: when two mods replace the same file, the lower one wins.");
    if (ImGui::Button("Open the mods folder")) {
        create_folder(root_path(L"mods"));
        open_in_shell(root_path(L"mods"));
    }
    ImGui::SameLine();
    if (ImGui::Button("Look again"))
        scan_mods();  // no save first: a pending edit is replaced by the file, the flag stays
}
