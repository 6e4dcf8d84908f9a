// Pages 1 and 2: every game setting (Graphics) and the unlock, saves folder
// and online note (Game).
#include "ui/settings_pages.h"

#include <algorithm>

#include "base/paths.h"
#include "base/platform.h"
#include "imgui.h"
#include "state/launcher_state.h"
#include "ui/outside_windows.h"
#include "ui/saves_section.h"
#include "ui/setting_widgets.h"
#include "ui/shell_actions.h"
#include "ui/widgets.h"

// Each control writes straight into g_state through this reference, so a change made higher up the
// page already counts for the lines drawn below it in the same frame.
void draw_graphics_page(float available_width) {
    GameSettings& settings = g_state.game_settings;
    // Wide windows stop at 520, narrower ones use what they have.
    float w = std::min(available_width, 520.0f);

    section_header("SCREEN");
    screen_selector("screen2", w);
    hint_text("16:9 shows more of the track at the sides. Fit window uses your window's or monitor's shape (up to "
              "32:9, ultrawide) and moves the race HUD to the edges.");
    // Offered only while the stored screen value is 1. Hiding the checkbox leaves hud_stretch as
    // it was, so the choice is back when that screen mode is picked again.
    if (settings.screen == 1)
        setting_checkbox("Stretch the HUD and menus to 16:9", settings.hud_stretch);
    ImGui::Spacing();

    section_header("FIELD OF VIEW");
    // Dragging can leave a value off the steps of 5, and from 98 the arrows go to 103 or 93. The
    // button below gets back to exactly 100.
    setting_slider("##fov", settings.fov, 80, 130, 5, "%d%%", w);
    if (ImGui::Button("Reset to 100%")) {
        settings.fov = 100;
        // The field is set without a setting widget, so the change has to be marked for saving by
        // hand.
        g_state.settings_dirty = true;
    }
    ImGui::Spacing();

    section_header("SHARPNESS (AMD FSR 1)");
    // The format is chosen before the slider runs, so a drag down to 0 reads 0% for one frame
    // before it turns to Off.
    setting_slider("##sharp", settings.sharpness, 0, 100, 5, settings.sharpness == 0 ? "Off" : "%d%%", w);
    hint_text("Sharpens the final picture. When the window is bigger than the game's resolution (F1 menu > Display), "
              "FSR also does the upscaling. Off = the picture as before.");
    ImGui::Spacing();

    section_header("WINDOW AND FRAME RATE");
    window_selector("window2", w);
    frame_rate_selector("fr2", w);
    hint_text("The game always runs at its own speed. Above 60 FPS the PC draws extra pictures between the game's own "
              "for smoother motion (the monitor has to refresh that fast to show them; high rates may need a lower "
              "resolution in the game's F1 menu). Unlimited turns vsync off. F11 or Alt+Enter switches fullscreen in "
              "the game.");
    setting_checkbox("Frame counter in the corner", settings.show_fps);
}

// The width is unused; taking it keeps the signature the same as the Graphics page's.
void draw_game_page(float) {
    section_header("UNLOCKS");
    setting_checkbox("Glimmerstone gear in the shop (Super Zarvel)", g_state.game_settings.glimmerstone_shop);
    hint_text("Normally earned by finishing the story. When on, the Shop sells it for 0 rings; nothing else is unlocked.");
    ImGui::Spacing();

    draw_saves_section();
    ImGui::Spacing();

    section_header("ONLINE PLAY");
    hint_text("Two-player online races are being tested (docs\\ONLINE.md). They will get their own page here.");
}
