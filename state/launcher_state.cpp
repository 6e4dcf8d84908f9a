/*
 * Defines g_state and a few reads of it that need a helper or a lock.
 */
#include "state/launcher_state.h"

LauncherState g_state;

bool setup_is_running() { return child_is_running(g_state.setup_process); }
bool game_is_running() { return child_is_running(g_state.game_process); }

std::string copy_latest_version() {
    std::lock_guard<std::mutex> lock(g_state.release_mutex);
    return g_state.latest_version;
}
