#include "ui/input_capture.h"

#include "config/button_map.h"
#include "imgui.h"
#include "imgui_internal.h"
#include "pads/pad_reading.h"
#include "state/launcher_state.h"
#include "ui/key_names.h"

void start_capture(int row, bool is_pad, double now) {
    g_state.capture_row = row;
    g_state.capture_is_pad = is_pad;
    g_state.capture_started = now;
    if (is_pad)
        poll_pads(true);  // buttons held at the click are not new presses
    claim_keys_for_capture();
}

void claim_keys_for_capture() {
    if (!ImGui::GetCurrentContext())
        return;
    static const ImGuiID owner = ImHashStr("input capture");
    for (int key = ImGuiKey_Keyboard_BEGIN; key < ImGuiKey_Keyboard_END; ++key)
        ImGui::SetKeyOwner((ImGuiKey)key, owner);
    for (int key = ImGuiKey_Gamepad_BEGIN; key < ImGuiKey_Gamepad_END; ++key)
        ImGui::SetKeyOwner((ImGuiKey)key, owner);
}

void cancel_capture() { g_state.capture_row = -1; }

void process_capture(double now) {
    int row = g_state.capture_row;
    if (row < 0 || row >= binding_row_count)
        return;
    if (ImGui::IsKeyPressed(ImGuiKey_Escape, true)) {
        cancel_capture();
        return;
    }
    if (now - g_state.capture_started > 8.0) {
        cancel_capture();
        return;
    }
    claim_keys_for_capture();
    if (g_state.capture_is_pad) {
        std::string name = poll_pads(false);
        if (!name.empty()) {
            g_state.pad_bindings[row] = name;
            g_state.controls_dirty = true;
            cancel_capture();
        }
        return;
    }
    for (int key = ImGuiKey_NamedKey_BEGIN; key < ImGuiKey_NamedKey_END; ++key) {
        if (!ImGui::IsKeyPressed((ImGuiKey)key, false))
            continue;
        std::string name = key_name_for(key);
        if (name.empty())
            continue;  // F1, Print Screen...: the walk goes on
        g_state.key_bindings[row] = name;
        g_state.controls_dirty = true;
        cancel_capture();
        return;
    }
}
