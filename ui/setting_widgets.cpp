/*
 * Binds Dear ImGui controls to the integer fields of the game settings. Each widget edits its
 * field in place, or a list position that is mapped back to the stored value, and sets
 * settings_dirty only when something changed.
 */
#include "ui/setting_widgets.h"

#include "imgui.h"
#include "imgui_internal.h"
#include "state/launcher_state.h"
#include "ui/settings_choices.h"
#include "ui/widgets.h"

// A stored 5 shows as on and stays 5 until the box is clicked; from then on the field is 0 or 1.
void setting_checkbox(const char* label, int32_t& field) {
    bool on = field != 0;
    if (ImGui::Checkbox(label, &on)) {
        field = on ? 1 : 0;
        g_state.settings_dirty = true;
    }
}

// Steps from the value itself, not along a grid: in 80..130 by 5, 103 goes to 108, and 128 stops
// at 130.
int slider_step(int value, int min, int max, int step, bool backwards) {
    int next = backwards ? value - step : value + step;
    return next < min ? min : next > max ? max : next;
}

bool setting_slider(const char* id, int32_t& field, int min, int max, int step, const char* format, float width) {
    ImGui::SetNextItemWidth(width);
    // AlwaysClamp: a value typed in with Ctrl+click stays in the range too.
    bool changed = ImGui::SliderInt(id, &field, min, max, format, ImGuiSliderFlags_AlwaysClamp);
    // While the slider is active, Dear ImGui moves it with these keys itself, so stepping here too
    // would move it twice.
    if (ImGui::IsItemFocused() && !ImGui::IsItemActive()) {
        const ImGuiKey keys[] = {ImGuiKey_LeftArrow, ImGuiKey_RightArrow, ImGuiKey_GamepadDpadLeft,
                                 ImGuiKey_GamepadDpadRight};
        // Claims the keys for the slider; otherwise Left and Right would also move the focus to
        // another control.
        for (ImGuiKey key : keys)
            ImGui::SetKeyOwner(key, ImGui::GetItemID());
        bool back = ImGui::IsKeyPressed(ImGuiKey_LeftArrow, true) || ImGui::IsKeyPressed(ImGuiKey_GamepadDpadLeft, true);
        bool forward =
            ImGui::IsKeyPressed(ImGuiKey_RightArrow, true) || ImGui::IsKeyPressed(ImGuiKey_GamepadDpadRight, true);
        // Both directions at once cancel out.
        if (back != forward) {
            int next = slider_step(field, min, max, step, back);
            // At a limit the step gives the same value, so nothing is marked for saving.
            changed |= next != field;
            field = next;
        }
    }
    if (changed)
        g_state.settings_dirty = true;
    return changed;
}

void screen_selector(const char* id, float width) {
    // List positions differ from stored values here: position 2 is stored as 3.
    int position = screen_position(g_state.game_settings.screen);
    if (cycle_selector(id, position, screen_choices, 3, width)) {
        g_state.game_settings.screen = screen_value(position);
        g_state.settings_dirty = true;
    }
}

void window_selector(const char* id, float width) {
    // The field serves as the list position directly, with 0 and 1 as its two choices.
    if (cycle_selector(id, g_state.game_settings.fullscreen, window_choices, 2, width))
        g_state.settings_dirty = true;
}

void frame_rate_selector(const char* id, float width) {
    int position = frame_rate_position(g_state.game_settings);
    if (cycle_selector(id, position, frame_rate_choices, 8, width)) {
        store_frame_rate(g_state.game_settings, position);
        g_state.settings_dirty = true;
    }
}

void frame_counter_selector(const char* id, float width) {
    if (cycle_selector(id, g_state.game_settings.show_fps, frame_counter_choices, 2, width))
        g_state.settings_dirty = true;
}
