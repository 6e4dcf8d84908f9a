/*
 * Opens things outside the launcher and remembers when a controller did it. For ten seconds after
 * that, outside_window_note returns the explaining text.
 */
#include "ui/outside_windows.h"

#include "imgui.h"
#include "imgui_internal.h"
#include "ui/focus_road.h"
#include "ui/shell_actions.h"

const char* const outside_window_text =
    "Opened in a window of its own, which needs a mouse or keyboard (on a Steam Deck the Steam button comes back "
    "here).";

namespace {
const double note_seconds = 10.0;
// Far in the past, so the note is not due before a first controller press.
double noted_at = -1e9;
}  // namespace

bool pressed_by_pad() {
    return pressed_by_navigation() && GImGui->NavInputSource == ImGuiInputSource_Gamepad;
}

void open_outside(const std::wstring& path_or_address) {
    if (pressed_by_pad())
        noted_at = ImGui::GetTime();
    open_in_shell(path_or_address);
}

std::string outside_window_note(double now) {
    return now - noted_at < note_seconds ? outside_window_text : "";
}

void reset_outside_window_note() { noted_at = -1e9; }
