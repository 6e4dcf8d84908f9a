// The footer: the status line and the Stop and main buttons, on every page.
#pragma once

#include <string>

#include "state/launcher_state.h"

struct FooterFacts {
    LauncherMode mode = Launcher;
    int32_t setup_state = Idle;
    std::string status_text;
    bool game_built = false;
    bool disc_in_baserom = false;
    bool setup_script_present = false;
    bool disc_chosen = false;
    std::string disc_problem;  // the picked disc's check when it stops the build ("Build anyway" starts it)
    std::string disc_checking; // "Checking the disc image... 43 %" while it is hashed
    bool use_own_icon = false;
    bool icon_chosen = false;
    bool home_icon = false;
    bool keys_chosen = false;
    bool license_accepted = false;
    bool game_running = false;
    bool setup_running = false;
    bool update_in_progress = false;
    bool on_build_page = true;  // the page that shows the build's messages (Play, Install)
    std::string outside_note;   // a window opened by pad outside the launcher's
    std::string phone_note;     // Android: no phone ready to install on
};
FooterFacts footer_facts_from_state();

enum class LineColour { muted, ok, error };
struct StatusLine {
    std::string text;
    LineColour colour;
};

enum class MainAction { close, build_and_install, play, install_and_play };
struct MainButton {
    const char* label;
    MainAction action;
    bool enabled;
};

// Installer modes: the first missing choice, or empty.
std::string installer_validation(const FooterFacts& facts);
StatusLine footer_status(const FooterFacts& facts);
MainButton main_button(const FooterFacts& facts);
// "Build anyway" beside the main button: a build the disc check stops,
// which the player may still start.
bool build_anyway_offered(const FooterFacts& facts);

// The buttons are laid out from the right edge: the main button ends 30 before
// it, "Stop" sits 10 left of the main button, and the status line ends 10
// left of "Stop". Widths are the fitted ones (see big_button).
struct FooterLayout {
    float stop_x, stop_width;
    float main_x, main_width;
    float status_right;
};
FooterLayout footer_layout(float width, float scale, float stop_width, float main_width);

void draw_footer(float x0, float width, float height);
