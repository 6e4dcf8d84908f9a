#include "ui/pad_navigation.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "imgui.h"
#include "imgui_internal.h"
#include "pads/controllers.h"
#include "ui/page_scroll.h"

namespace {

// The pad word's button bits (XInput's numbering).
const uint32_t pad_up = 0x0001, pad_down = 0x0002, pad_left = 0x0004, pad_right = 0x0008;
const uint32_t pad_lb = 0x0100, pad_rb = 0x0200, pad_a = 0x1000, pad_b = 0x2000;

const int stick_press = 16384;    // half the travel
const int stick_release = 11000;  // about a third
const double absent_retry_seconds = 1.0;

struct NavFeed {
    NavButtons read;   // as the pads give them
    NavButtons stick;  // the stick's own directions, for its hysteresis
    // Buttons already down when the window came to the front (the player
    // left the game with them): nothing until they are let go.
    NavButtons held_over;
    bool was_active = false;
    bool was_connected[4] = {false, false, false, false};
    bool game_was_running = false;
    double hold_new_pads_until = -1;  // the pads SDL opens again after the game come back within this
    double absent_until[4] = {0, 0, 0, 0};
    std::vector<std::string> pad_names;  // the connected pads of the last frame, as SDL names them
};

// Clears in `held` what is still held over, and forgets what was let go.
void drop_held_over(NavButtons* held, NavButtons* held_over) {
    // The two lists are matched by index, so a new button must go into both at the same place, and
    // the loop's count must grow with them.
    bool* now[] = {&held->a, &held->b, &held->lb, &held->rb, &held->up, &held->down, &held->left, &held->right};
    bool* over[] = {&held_over->a, &held_over->b, &held_over->lb, &held_over->rb,
                    &held_over->up, &held_over->down, &held_over->left, &held_over->right};
    for (int i = 0; i < 8; ++i) {
        *over[i] = *over[i] && *now[i];
        if (*over[i])
            *now[i] = false;
    }
}

NavFeed& feed() {
    static NavFeed instance;
    return instance;
}

// A value rising to 15000 is not held, 17000 is; falling back to 12000 it stays held, and at 10000
// it is let go.
bool stick_held(int value, bool was_held) { return value >= (was_held ? stick_release : stick_press); }

}  // namespace

bool NavButtons::operator==(const NavButtons& o) const {
    return a == o.a && b == o.b && lb == o.lb && rb == o.rb && up == o.up && down == o.down && left == o.left &&
           right == o.right;
}

NavButtons nav_buttons_from_pads(const PadReading* readings, const bool* connected, int count, NavButtons* stick) {
    // stick_now is gathered apart from *stick, so every pad in the loop is judged against the
    // previous read. That previous read is shared: a direction held on one pad lowers the
    // threshold for the others too.
    NavButtons held, stick_now;
    for (int i = 0; i < count; ++i) {
        if (!connected[i])
            continue;
        uint32_t word = readings[i].word;
        held.a |= (word & pad_a) != 0;
        held.b |= (word & pad_b) != 0;
        held.lb |= (word & pad_lb) != 0;
        held.rb |= (word & pad_rb) != 0;
        held.up |= (word & pad_up) != 0;
        held.down |= (word & pad_down) != 0;
        held.left |= (word & pad_left) != 0;
        held.right |= (word & pad_right) != 0;
        // Held as int, so negating the lowest 16-bit value, -32768, does not overflow.
        int x = readings[i].stick_x, y = readings[i].stick_y;
        stick_now.up |= stick_held(y, stick->up);
        stick_now.down |= stick_held(-y, stick->down);
        stick_now.left |= stick_held(-x, stick->left);
        stick_now.right |= stick_held(x, stick->right);
    }
    *stick = stick_now;
    // Merged only after *stick is stored, which keeps D-pad presses out of the stick's hysteresis.
    held.up |= stick_now.up;
    held.down |= stick_now.down;
    held.left |= stick_now.left;
    held.right |= stick_now.right;
    return held;
}

void enable_navigation() {
    ImGui::GetIO().ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard | ImGuiConfigFlags_NavEnableGamepad;
    // Ctrl+Tab switches pages, as in a browser, not Dear ImGui's windows.
    GImGui->ConfigNavWindowingKeyNext = 0;
    GImGui->ConfigNavWindowingKeyPrev = 0;
}

// Only the library's meaning of the two buttons is swapped; the keys queued below still go by
// position.
void follow_pad_style(PadStyle style) { ImGui::GetIO().ConfigNavSwapGamepadButtons = style == PadStyle::nintendo; }

void reset_pad_navigation() { feed() = NavFeed(); }

void hold_over_pad_buttons() { feed().held_over = feed().read; }

void feed_pad_navigation(double now, bool window_active) {
    NavFeed& f = feed();
    // While the game runs the pads are the game's, even where its window
    // leaves the launcher's in front: nothing here answers them, and what is
    // still held as it ends waits to be let go.
    bool game_running = game_is_running();
    if (f.game_was_running && !game_running)
        f.hold_new_pads_until = now + 3.0;
    f.game_was_running = game_running;
    window_active = window_active && !game_running;
    PadReader read = pad_reader();
    PadReading readings[4];
    bool connected[4] = {false, false, false, false};
    bool any = false;
    // A pad that was just plugged in is read at once: the second's wait on
    // an empty slot would drop its first presses.
    std::vector<std::string> names = controller_names();
    if (names != f.pad_names) {
        f.pad_names = names;
        for (double& until : f.absent_until)
            until = 0;
    }
    for (int i = 0; i < 4; ++i) {
        if (!read || !window_active || now < f.absent_until[i])
            continue;
        connected[i] = read(i, &readings[i]);
        if (!connected[i])
            f.absent_until[i] = now + absent_retry_seconds;
        any |= connected[i];
    }
    ImGuiIO& io = ImGui::GetIO();
    if (any)
        io.BackendFlags |= ImGuiBackendFlags_HasGamepad;
    else
        io.BackendFlags &= ~ImGuiBackendFlags_HasGamepad;
    f.read = nav_buttons_from_pads(readings, connected, 4, &f.stick);
    NavButtons held = f.read;
    if (window_active && !f.was_active)
        f.held_over = held;
    f.was_active = window_active;
    // A pad that comes back with buttons down as SDL opens the pads again
    // after the game: what it holds at its first read is held over too. (A
    // pad plugged in at another time is read at once, presses and all.)
    bool newly[4];
    bool any_new = false;
    for (int i = 0; i < 4; ++i) {
        newly[i] = connected[i] && !f.was_connected[i];
        any_new |= newly[i];
        f.was_connected[i] = connected[i];
    }
    if (any_new && now < f.hold_new_pads_until) {
        NavButtons stick = f.stick;
        NavButtons fresh = nav_buttons_from_pads(readings, newly, 4, &stick);
        bool* over[] = {&f.held_over.a, &f.held_over.b, &f.held_over.lb, &f.held_over.rb,
                        &f.held_over.up, &f.held_over.down, &f.held_over.left, &f.held_over.right};
        const bool now[] = {fresh.a, fresh.b, fresh.lb, fresh.rb, fresh.up, fresh.down, fresh.left, fresh.right};
        for (int i = 0; i < 8; ++i)
            *over[i] = *over[i] || now[i];
    }
    drop_held_over(&held, &f.held_over);
    // Dear ImGui drops events that repeat the key's state, so all are sent.
    io.AddKeyEvent(ImGuiKey_GamepadFaceDown, held.a);
    io.AddKeyEvent(ImGuiKey_GamepadFaceRight, held.b);
    io.AddKeyEvent(ImGuiKey_GamepadL1, held.lb);
    io.AddKeyEvent(ImGuiKey_GamepadR1, held.rb);
    io.AddKeyEvent(ImGuiKey_GamepadDpadUp, held.up);
    io.AddKeyEvent(ImGuiKey_GamepadDpadDown, held.down);
    io.AddKeyEvent(ImGuiKey_GamepadDpadLeft, held.left);
    io.AddKeyEvent(ImGuiKey_GamepadDpadRight, held.right);
    // The right stick scrolls a page (0..1 each way past a small dead zone).
    float right = 0.0f;
    for (int i = 0; i < 4; ++i)
        if (connected[i] && window_active && std::abs(readings[i].right_stick_y) > std::abs(right * 32767))
            right = readings[i].right_stick_y / 32767.0f;
    const float dead_zone = 0.25f;
    float amount = std::abs(right) <= dead_zone ? 0.0f : (std::abs(right) - dead_zone) / (1.0f - dead_zone);
    io.AddKeyAnalogEvent(ImGuiKey_GamepadRStickDown, right < 0 && amount > 0, right < 0 ? amount : 0.0f);
    io.AddKeyAnalogEvent(ImGuiKey_GamepadRStickUp, right > 0 && amount > 0, right > 0 ? amount : 0.0f);
}

void show_focus_on_first_press() {
    ImGuiContext& g = *GImGui;
    if (g.NavId == 0 || g.NavCursorVisible)
        return;
    const ImGuiKey activate[] = {ImGuiKey_Space, ImGuiKey_Enter, ImGuiKey_KeypadEnter, ImGuiKey_NavGamepadActivate};
    for (const ImGuiInputEvent& event : g.InputEventsQueue) {
        if (event.Type != ImGuiInputEventType_Key || !event.Key.Down)
            continue;
        // IsKeyDown still gives the last frame's state here, so a key that was already down does
        // not count as a new press.
        for (ImGuiKey key : activate)
            if (event.Key.Key == key && !ImGui::IsKeyDown(key)) {
                ImGui::SetNavCursorVisible(true);
                return;
            }
    }
}

Page adjacent_page(const std::vector<NavEntry>& entries, Page current, int step) {
    int count = (int)entries.size();
    if (count == 0)
        return current;
    for (int i = 0; i < count; ++i)
        if (entries[i].page == current)
            return entries[((i + step) % count + count) % count].page;
    return entries[0].page;
}

bool switch_page_by_shoulder_buttons(const std::vector<NavEntry>& entries) {
    if (ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId) || ImGui::GetActiveID() != 0)
        return false;
    // Only keys nobody owns: a Controls box waiting for input owns them all.
    auto pressed = [](ImGuiKeyChord chord) {
        return ImGui::IsKeyChordPressed(chord, ImGuiInputFlags_Repeat, ImGuiKeyOwner_NoOwner);
    };
    int step = 0;
    if (ImGui::IsKeyPressed(ImGuiKey_GamepadL1, ImGuiInputFlags_None, ImGuiKeyOwner_NoOwner) ||
        pressed(ImGuiMod_Ctrl | ImGuiMod_Shift | ImGuiKey_Tab) || (!page_scrolls() && pressed(ImGuiKey_PageUp)))
        step -= 1;
    if (ImGui::IsKeyPressed(ImGuiKey_GamepadR1, ImGuiInputFlags_None, ImGuiKeyOwner_NoOwner) ||
        pressed(ImGuiMod_Ctrl | ImGuiKey_Tab) || (!page_scrolls() && pressed(ImGuiKey_PageDown)))
        step += 1;
    if (step == 0)
        return false;
    Page before = g_state.page;
    g_state.page = adjacent_page(entries, g_state.page, step);
    return g_state.page != before;
}
