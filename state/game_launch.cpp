#include "state/game_launch.h"

#include "base/paths.h"
#include "process/child_process.h"
#include "state/backup_duties.h"
#include "state/launcher_state.h"
#include "state/save_policy.h"

std::wstring game_command(const std::wstring& game_path) { return L"\"" + game_path + L"\""; }

void start_game() {
    save_dirty_files();  // the game reads the user's latest choices at its start
    back_up_before("before the game started");  // a failure is told on the Game page; the game starts all the same
    bool started = run_child(g_state.game_process, game_command(root_path(L"build\\host-mingw\\zarvelbrimlet.exe")),
                             {}, false, false, nullptr);
    g_state.status_text = started ? "Running" : "Could not start the game.";
    // Seen as running from here on, so a game that ends before the next frame
    // still clears "Running" and has its settings and memory card read again.
    if (started)
        g_state.game_was_running = true;
}
