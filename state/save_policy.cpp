#include "state/save_policy.h"

#include "config/button_map.h"
#include "config/mod_list.h"
#include "config/settings_file.h"
#include "state/launcher_state.h"
#include "state/saved_files.h"

bool auto_save_due(bool any_dirty, double now, double last_save_time) {
    return any_dirty && now - last_save_time > 0.5;
}

// Settings, mod list, button map: every file whose flag is set, in this order.
static void save_flagged_files(bool settings_allowed) {
    if (g_state.settings_dirty && settings_allowed)
        save_settings();
    if (g_state.mods_dirty)
        save_mods();
    if (g_state.controls_dirty)
        save_bindings();
}

void auto_save_pass(double now) {
    bool any_dirty = g_state.settings_dirty || g_state.mods_dirty || g_state.controls_dirty;
    if (!auto_save_due(any_dirty, now, g_state.last_save_time))
        return;
    // The game may rewrite settings.ini while it runs; it is read back when
    // the status check takes its end in. A game that ended since that check
    // (game_was_running still set) waits for it too: a save now would put
    // the edits made while it ran over what it wrote.
    save_flagged_files(!game_is_running() && !g_state.game_was_running);
    g_state.last_save_time = now;
}

void save_dirty_files() { save_flagged_files(true); }
