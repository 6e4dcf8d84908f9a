// Page 4: the button map table with key and controller capture, the list of
// controller buttons, the reset, and the background option.
#include "ui/controls_page.h"

#include <algorithm>
#include <string>

#include "config/button_map.h"
#include "imgui.h"
#include "imgui_internal.h"
#include "pads/controllers.h"
#include "state/launcher_state.h"
#include "state/saved_files.h"
#include "ui/controls_rules.h"
#include "ui/input_capture.h"
#include "ui/setting_widgets.h"
#include "ui/widgets.h"

namespace {

// Draws one row's box for one column. A click only starts or stops the wait for a press; a pick
// from the list writes the binding at once.
void binding_box(int row, bool is_pad, float width, PadStyle style) {
    // Both boxes of a row share the "###box" ID, so the column has to tell them apart; the caller
    // pushes the row.
    ImGui::PushID(is_pad ? 1 : 0);
    // Row and column must both match: a wait for row 3's key leaves row 3's controller box as it
    // was.
    bool waiting = g_state.capture_row == row && g_state.capture_is_pad == is_pad;
    Bindings& column = is_pad ? g_state.pad_bindings : g_state.key_bindings;
    std::string caption = waiting ? (is_pad ? "press a button..." : "press a key...")
                                  : (is_pad ? pad_display_name(column[row], style) : key_display_name(column[row]));
    // A waiting box shows a prompt instead of its binding, so it isn't marked.
    bool conflict = !waiting && binding_conflicts(column, row);
    if (conflict)
        ImGui::PushStyleColor(ImGuiCol_Text, colours::error);
    bool clicked = ImGui::Button((caption + "###box").c_str(), ImVec2(width, 0));  // one ID whatever the caption
    if (conflict) {
        ImGui::PopStyleColor();
        if (ImGui::IsItemHovered())
            ImGui::SetTooltip("Also used by another button.");
    }
    if (clicked) {
        // A second click on the waiting box ends the wait.
        if (waiting)
            cancel_capture();
        else
            start_capture(row, is_pad, ImGui::GetTime());
    }
    if (is_pad) {
        const float s = g_state.ui_scale;
        ImGui::SameLine(0, 4 * s);
        // The gap of 4 and this 30 are the 34 that the caller takes off the box: at scale 1 a
        // column of 220 holds 186 + 4 + 30.
        if (ImGui::Button("\xE2\x96\xBE", ImVec2(30 * s, 0)))  // U+25BE
            ImGui::OpenPopup("list");
        if (ImGui::BeginPopup("list")) {
            for (int i = 0; i < pad_button_count; ++i) {
                const PadButton& button = pad_buttons[i];
                ImGui::PushID(i);
                // Compares the stored name, not the label, as the label depends on the pad's
                // style.
                bool chosen = ImGui::Selectable(pad_button_label(i, style), column[row] == button.name);
                ImGui::PopID();
                if (chosen) {
                    column[row] = button.name;
                    g_state.controls_dirty = true;
                }
            }
            ImGui::EndPopup();
        }
    }
    ImGui::PopID();
}

}  // namespace

void draw_controls_page(float available_width) {
    const float s = g_state.ui_scale;
    // At most 220 a column, less when the page is narrow, with 150 kept back for the labels' 130
    // and some spacing. At scale 1, a width of 700 gives min(220, 275) = 220 and 500 gives 175.
    float c = std::min(220 * s, (available_width - 150 * s) * 0.5f);
    section_header("BUTTONS");
    hint_text("Click a box, then press the key or the controller button you want (Escape cancels). A controller "
              "that is not recognised cannot be read here: pick its button from the list (\xE2\x96\xBE). Used the "
              "next time the game starts.");
    std::vector<std::string> names = controller_names();
    PadStyle style = controller_style();
    hint_text(connected_controllers_line(names).c_str());
    if (!names.empty())
        hint_text(navigation_hint(style).c_str());
    ImGui::Spacing();
    // Runs before the table, so a binding it changes shows in this frame; a wait started by a
    // click below is first handled in the next.
    process_capture(ImGui::GetTime());

    if (ImGui::BeginTable("binds", 3, ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingFixedFit)) {
        ImGui::TableSetupColumn("GameCube", ImGuiTableColumnFlags_WidthFixed, 130 * s);
        ImGui::TableSetupColumn("Keyboard", ImGuiTableColumnFlags_WidthFixed, c);
        ImGui::TableSetupColumn("Controller", ImGuiTableColumnFlags_WidthFixed, c);
        // The headers name the columns; they are no stops for the D-pad.
        ImGui::PushItemFlag(ImGuiItemFlags_NoNav, true);
        ImGui::TableHeadersRow();
        ImGui::PopItemFlag();
        for (int row = 0; row < binding_row_count; ++row) {
            // Keeps the boxes and lists of different rows apart, since their IDs repeat.
            ImGui::PushID(row);
            ImGui::TableNextRow();
            ImGui::TableSetColumnIndex(0);
            ImGui::AlignTextToFramePadding();
            ImGui::TextUnformatted(binding_actions[row].label);
            ImGui::TableSetColumnIndex(1);
            binding_box(row, false, c, style);
            ImGui::TableSetColumnIndex(2);
            if (row < pad_binding_row_count) {
                binding_box(row, true, c - 34 * s, style);
            } else {
                ImGui::AlignTextToFramePadding();
                // Reached only from pad_binding_row_count on. The 16 follows the order of
                // binding_actions, so a row added or moved there must be matched here.
                ImGui::TextColored(colours::muted, row < 16 ? "left stick" : "right stick");
            }
            ImGui::PopID();
        }
        ImGui::EndTable();
    }
    ImGui::Spacing();
    if (ImGui::Button("Reset to the defaults")) {
        reset_bindings();
        g_state.controls_dirty = true;
    }

    ImGui::Spacing();
    section_header("BACKGROUND");
    setting_checkbox("Controllers work in the background", g_state.game_settings.pad_background);
    hint_text("Controllers keep playing while another window has focus (a second screen, a chat window).");

    ImGui::Spacing();
    section_header("ALWAYS");
    hint_text(always_hint(style).c_str());
}
