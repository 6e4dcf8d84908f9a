/*
 * Defines the launcher's one shared state and queries its two child processes.
 */
#include "core/launcher_state.h"

LauncherState g_state;

bool setup_is_running() { return child_is_running(g_state.setup_process); }
bool game_is_running() { return child_is_running(g_state.game_process); }
