/*
 * Turns what is on disk and how the child processes ended into the g_state fields the pages show.
 * refresh_status drives it: when a game or setup run has ended since the last call, it has the
 * folder looked at again and passes the setup's exit code through setup_outcome to the state, the
 * message and the list of failed discs.
 */
#include "state/folder_status.h"

#include <algorithm>

#include "base/paths.h"
#include "base/platform.h"
#include "config/settings_file.h"
#include "state/saved_files.h"

SetupOutcome setup_outcome(LauncherMode mode, uint32_t exit_code, bool game_built, bool stopped) {
    if (stopped)
        return {Stopped, mode == Launcher ? "The build was stopped. INSTALL AND PLAY starts it again."
                                          : "The build was stopped. BUILD AND INSTALL starts it again."};
    if (mode != Launcher) {
        if (exit_code == 0)
            return {Succeeded, "Done."};
        return {Failed, "The build failed: see the messages (setup.log has all of them)."};
    }
    if (exit_code != 0 || !game_built)
        return {Failed, "The install failed: see the messages above (setup.log has all of them)."};
    return {Succeeded, "Installed. Press PLAY."};
}

void check_game_folder() {
    g_state.game_built = path_exists(root_path(L"build\\host-mingw\\zarvelbrimlet.exe"));
    // Only the first entry the listing returns is used; nothing is sorted.
    FolderEntry disc;
    bool found = first_folder_entry(root_path(L"baserom\\*.iso"), &disc);
    g_state.baserom_disc_path = found ? root_path(L"baserom\\" + disc.name) : std::wstring();
    g_state.disc_in_baserom = !g_state.baserom_disc_path.empty();
    g_state.save_card_present = path_exists(root_path(L"saves\\card_a.raw"));
    // Zeroed first, so that the size of an earlier card does not stay when the card is gone.
    g_state.save_card_size = 0;
    if (g_state.save_card_present)
        file_size(root_path(L"saves\\card_a.raw"), &g_state.save_card_size);
    g_state.setup_script_present = path_exists(root_path(L"setup\\setup.ps1"));
}

bool last_build_failed_from(const std::wstring& disc) {
    const std::vector<std::wstring>& failed = g_state.failed_build_discs;
    return !disc.empty() && std::find(failed.begin(), failed.end(), disc) != failed.end();
}

void note_build_outcome(SetupState state, const std::wstring& disc) {
    std::vector<std::wstring>& failed = g_state.failed_build_discs;
    if (disc.empty() || state == Stopped)
        return;  // stopped: nothing was learnt of the image
    // Taken out whatever the outcome: a success clears an earlier failure, and a second failure
    // moves the disc to the end instead of listing it twice.
    failed.erase(std::remove(failed.begin(), failed.end(), disc), failed.end());
    if (state == Failed)
        failed.push_back(disc);
}

void refresh_status() {
    bool running = game_is_running();
    if (!running && g_state.game_was_running) {
        // The game may have rewritten its settings and created a memory card.
        g_state.status_text.clear();
        load_settings();
        check_game_folder();
    }
    // Stored after the test above, so the end of one run is handled once.
    g_state.game_was_running = running;

    if (g_state.setup_state == Running && g_state.setup_process.finished.load()) {
        // Must come before setup_outcome, which needs a fresh game_built: a first build would
        // otherwise be judged by the false from before it and count as failed.
        if (g_state.mode == Launcher)
            check_game_folder();
        SetupOutcome outcome = setup_outcome(g_state.mode, g_state.setup_process.exit_code.load(), g_state.game_built,
                                             g_state.setup_stop_asked);
        // Cleared once used, or the next build would be taken for a stopped one.
        g_state.setup_stop_asked = false;
        g_state.setup_state = outcome.state;
        g_state.status_text = outcome.status_text;
        note_build_outcome(outcome.state, g_state.build_disc_path);
        if (g_state.mode == Launcher && outcome.state == Succeeded)
            load_settings();
    }
}
