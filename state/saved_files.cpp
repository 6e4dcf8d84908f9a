/*
 * Ties the configuration files to g_state: the loads fill its fields from the file readers, the
 * saves hand those fields to the file writers. Loading leaves the dirty flags as they are.
 */
#include "state/saved_files.h"

#include "config/button_map.h"
#include "config/mod_list.h"
#include "config/settings_file.h"
#include "state/launcher_state.h"

void load_settings() { g_state.game_settings = read_settings_file(); }

bool save_settings() {
    if (!write_settings_file(g_state.game_settings))
        return false;
    g_state.settings_dirty = false;
    return true;
}

// Sets no flag itself: a change made through the pointer reaches the auto-save after
// settings_dirty is set too.
int32_t* find_setting(const std::string& key) { return find_setting(g_state.game_settings, key); }

void scan_mods() { g_state.mod_list = read_mod_list(); }

bool save_mods() {
    if (!write_mod_list(g_state.mod_list))
        return false;
    g_state.mods_dirty = false;
    return true;
}

void reset_bindings() { reset_bindings(g_state.key_bindings, g_state.pad_bindings); }

void load_bindings() { read_bindings_file(g_state.key_bindings, g_state.pad_bindings); }

bool save_bindings() {
    if (!write_bindings_file(g_state.key_bindings, g_state.pad_bindings))
        return false;
    g_state.controls_dirty = false;
    return true;
}
