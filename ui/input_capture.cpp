#include "ui/input_capture.h"

#include "config/button_map.h"
#include "imgui.h"
#include "imgui_internal.h"
#include "pads/pad_reading.h"
#include "state/launcher_state.h"
#include "ui/key_names.h"

namespace {

// The back button's bit in the pad word: B, or A's place on a Nintendo-style
// pad (its B), as the navigation reads it.
uint32_t back_bit() { return ImGui::GetIO().ConfigNavSwapGamepadButtons ? 0x1000u : 0x2000u; }

uint32_t pads_held() {
    PadReader read = pad_reader();
    uint32_t held = 0;
    PadReading reading;
    for (int i = 0; read && i < 4; ++i)
        if (read(i, &reading))
            held |= reading.word;
    return held;
}

}  // namespace

void start_capture(int row, bool is_pad, double now) {
    g_state.capture_back_since = -1.0;
    g_state.capture_row = row;
    g_state.capture_is_pad = is_pad;
    g_state.capture_started = now;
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
        if (g_state.capture_back_since >= 0) {
            // The back button is down: a tap binds it, a hold cancels.
            bool still_down = (pads_held() & back_bit()) != 0;
            poll_pads(false);  // what is pressed meanwhile is no binding
            if (!still_down) {
                g_state.pad_bindings[row] = new_pad_press(back_bit(), 0);
                g_state.controls_dirty = true;
                cancel_capture();
            } else if (now - g_state.capture_back_since >= back_hold_seconds) {
                cancel_capture();
            }
            return;
        }
        std::string name = poll_pads(false);
        if (!name.empty() && name == new_pad_press(back_bit(), 0)) {
            g_state.capture_back_since = now;
            return;
        }
        if (!name.empty()) {
            g_state.pad_bindings[row] = name;
            g_state.controls_dirty = true;
            cancel_capture();
        }
        return;
    }
    // A keyboard box opened by pad: the pad's back button leaves it.
    std::string pad_press = poll_pads(false);
    if (!pad_press.empty() && pad_press == new_pad_press(back_bit(), 0)) {
        cancel_capture();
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
