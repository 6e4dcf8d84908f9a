// Page 6: the newer release's version and notes, its download with progress
// and Cancel, the apply, and the restart.
#include "ui/update_page.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "base/addresses.h"
#include "base/paths.h"
#include "base/platform.h"
#include "base/sizes.h"
#include "base/text.h"
#include "imgui.h"
#include "state/backup_duties.h"
#include "state/launcher_state.h"
#include "ui/outside_windows.h"
#include "ui/shell_actions.h"
#include "ui/widgets.h"
#include "update/download_apply.h"
#include "update/download_length.h"
#include "update/package_checks.h"
#include "update/release_check.h"

// A busy launcher is tested first, so with a game running and no download the player reads only
// about closing the game; the missing download is named once the launcher is free.
// draw_update_page passes the same two conditions that grey out its download button.
const char* update_idle_hint(bool busy, bool has_download) {
    if (busy)
        return "Close the game (or wait for the build) first.";
    if (!has_download)
        return "This release has no download for this version; use the release page.";
    return "Downloads the new version (a few MB) and puts it over this folder. Your disc image, saves, mods and "
           "settings stay.";
}

// Every mode but Launcher gets the BUILD AND INSTALL sentence. draw_update_page also measures this
// text to leave room under the notes, so the text measured and the text drawn must both come from
// here.
const char* update_restart_hint(LauncherMode mode) {
    return mode == Launcher ? "After the restart, press Rebuild on the Play page: the game is built again from your "
                              "disc image with the new version (a few minutes)."
                            : "After the restart, press BUILD AND INSTALL again to build the new version.";
}

std::string release_check_line(ReleaseCheck check, const std::string& version) {
    switch (check) {
    case ReleaseCheck::checking: return "Looking for a newer version than " + version + "...";
    case ReleaseCheck::unreachable:
        return "The check could not get an answer from the release host, so a newer version than " + version +
               " may exist. Are you offline?";
    case ReleaseCheck::switched_off:
        return "You have " + version + ". Looking for updates is switched off (update_check=0 in saves\\settings.ini).";
    // Any other value of the check ends here, so a new ReleaseCheck state reads as "newest
    // version" until it gets a case of its own.
    default: return "You have the newest version (" + version + ").";
    }
}

std::string download_progress_text(int64_t bytes, int64_t total) {
    // Values below 0 become 0 before the cast: -1 cast to uint64_t would be 18446744073709551615
    // and show as a huge size.
    return size_pair_text(bytes > 0 ? (uint64_t)bytes : 0, total > 0 ? (uint64_t)total : 0);
}

namespace {
// Kept between frames because the page is drawn afresh in each one. A press of the download button
// sets or clears it by the backup's outcome, and "Update anyway" clears it.
bool update_waits_for_backup = false;  // the saves could not be backed up: "Update anyway" goes on

// What the page reads of the port folder, read again only when the update's
// state changes (or the port folder does): not a file in every frame.
struct PortFacts {
    std::wstring port;
    UpdateState state = UpdateState::idle;
    bool read = false;
    std::string kept;   // the version "Go back" lays back
    bool signed_port = false;  // launcher\release_keys.txt is there
};

const PortFacts& port_facts() {
    // One copy for the whole run, handed out by reference: a later call can change what the
    // reference shows. It has no lock, so it belongs to the thread that draws.
    static PortFacts facts;
    UpdateState state = g_state.update_state.load();
    if (!facts.read || facts.state != state || facts.port != port_folder()) {
        facts.read = true;
        // The state stored is the one loaded before the files are read. If another thread moves it
        // on meanwhile, the next call sees a difference and reads again.
        facts.state = state;
        facts.port = port_folder();
        facts.kept = kept_version();
        facts.signed_port = path_exists(release_keys_path());
    }
    return facts;
}

}  // namespace

std::string went_back_hint(LauncherMode mode, const std::string& version) {
    return mode == Launcher ? "After the restart, press Rebuild on the Play page: the game is built again from your "
                              "disc image with " + version + " (a few minutes)."
                            : "After the restart, press BUILD AND INSTALL again to build " + version + ".";
}

const std::string& version_to_go_back_to() {
    // The function returns a reference, so the empty answer needs a string that outlives the call.
    static std::string none;
    const PortFacts& facts = port_facts();
    // With 1.4.2 both kept and running there is nothing to go back to: the result is empty, and
    // go_back_row then draws neither button nor hint.
    return facts.kept == g_state.launcher_version ? none : facts.kept;
}

namespace {

// "Go back to 1.4.2": the version the last update replaced, laid back with
// no download. Its progress and end replace the rest of the page.
void go_back_row(const std::string& kept) {
    if (kept.empty())
        return;
    ImGui::Spacing();
    // An update in progress counts as well as a busy launcher, so going back cannot be started on
    // top of a run that is still writing.
    bool busy = launcher_busy() || update_in_progress();
    ImGui::BeginDisabled(busy);
    if (ImGui::Button(("Go back to " + visible_text(kept)).c_str()))
        start_going_back();
    ImGui::EndDisabled();
    hint_text("The version before the last update is kept in this folder: going back needs no download, and the "
              "game is built again with it, as after an update.");
}

// The page while going back and after it.
void going_back_block(float available_width) {
    const float s = g_state.ui_scale;
    section_header("GOING BACK");
    UpdateState state = g_state.update_state.load();
    if (state == UpdateState::applying) {
        // A negative fraction makes ProgressBar draw a moving bar with no known end; the growing
        // time is what moves it.
        ImGui::ProgressBar(-(float)ImGui::GetTime(), ImVec2(0.6f * available_width, 0), "Going back...");
    } else if (state == UpdateState::failed) {
        ImGui::PushTextWrapPos(0);
        ImGui::TextColored(colours::error, "%s", g_state.update_message.c_str());
        ImGui::PopTextWrapPos();
        // The retry has to be offered here, since draw_update_page returns right after this block
        // and does not reach its own row.
        go_back_row(version_to_go_back_to());
    } else {
        ImGui::TextColored(colours::ok, "Went back to %s.", visible_text(g_state.applied_version).c_str());
        if (big_button("RESTART", ImVec2(200 * s, 40 * s), true, true)) {
            restart_launcher();
            post_quit();
        }
        hint_text(went_back_hint(g_state.mode, visible_text(g_state.applied_version)).c_str());
    }
}
}  // namespace

void draw_update_page(float available_width) {
    const float s = g_state.ui_scale;
    std::string latest, notes, url;
    bool has_digest = false;
    {
        // The release's fields are copied in one go and the lock is let go at the brace, so it is
        // not held while the page draws, backs up or starts a download.
        std::lock_guard<std::mutex> lock(g_state.release_mutex);
        latest = g_state.latest_version;
        notes = g_state.release_notes;
        url = g_state.download_url;
        // A digest that was given but could not be read counts as present: no_digest_hint is not
        // shown for it.
        has_digest = !g_state.download_sha256.empty() || g_state.download_digest_unreadable;
    }
    // Updating and going back share update_state, and went_back tells which of them it describes.
    // Both buttons that start a download clear the flag first, so the same states then read as an
    // update again.
    if (g_state.went_back && g_state.update_state.load() != UpdateState::idle) {
        going_back_block(available_width);
        return;
    }
    // This block returns, so everything below can rely on a version being there, for the heading
    // and for the backup's label.
    if (latest.empty()) {
        section_header("UPDATES");
        ReleaseCheck check = g_state.release_check.load();
        ImGui::TextWrapped("%s", release_check_line(check, g_state.launcher_version).c_str());
        if (check == ReleaseCheck::unreachable) {
            if (ImGui::Button("Check again"))
                start_release_check();
        } else if (check == ReleaseCheck::checking) {
            ImGui::ProgressBar(-(float)ImGui::GetTime(), ImVec2(0.4f * available_width, 0), "Checking...");
        }
        go_back_row(version_to_go_back_to());
        return;
    }
    char heading[96];
    // snprintf stops at 95 characters and a closing zero. The fixed words take 18, so up to 77
    // bytes of the version fit and a longer one is cut.
    snprintf(heading, sizeof(heading), "UPDATE AVAILABLE: %s", latest.c_str());
    section_header(heading);
    ImGui::Text("You have %s.", g_state.launcher_version.c_str());
    ImGui::Spacing();

    UpdateState state = g_state.update_state.load();
    // Room under the notes: 120 px, or what the applied block needs when its
    // hint wraps, so RESTART and the hint never scroll out of sight.
    float below = 120 * s;
    if (state == UpdateState::applied) {
        const ImGuiStyle& style = ImGui::GetStyle();
        // The terms are the "Updated to" line, the button, three gaps and the wrapped hint. If the
        // line takes 28, a gap 8 and the hint 60 at scale 1, that is 28 + 40 + 24 + 60 = 152, more
        // than the 120.
        below = std::max(below, ImGui::GetTextLineHeightWithSpacing() + 40 * s + 3 * style.ItemSpacing.y +
                                    ImGui::CalcTextSize(update_restart_hint(g_state.mode), nullptr, false,
                                                        available_width)
                                        .y);
    }
    // With 500 px left and 120 below, the notes get 380; with 180 left they still get 100, not 60.
    float notes_height = std::max(100.0f, ImGui::GetContentRegionAvail().y - below);
    ImGui::BeginChild("notes", ImVec2(available_width, notes_height), ImGuiChildFlags_Borders);
    ImGui::PushTextWrapPos(0);
    // Drawn unformatted, so a percent sign in the notes stays text.
    ImGui::TextUnformatted(notes.empty() ? "(no release notes)" : notes.c_str());
    ImGui::PopTextWrapPos();
    ImGui::EndChild();
    ImGui::Spacing();

    bool busy = launcher_busy();
    if (state == UpdateState::idle || state == UpdateState::failed) {
        ImGui::BeginDisabled(url.empty() || busy);
        if (big_button("DOWNLOAD AND INSTALL", ImVec2(260 * s, 40 * s), true, !busy && !url.empty())) {
            // The saves first: an update is unpacked over this folder. A
            // backup that fails waits for the player's word.
            BackupOutcome backup = back_up_before("before the update to " + latest);
            // The flag carries a failed backup over to later frames; the download starts in this
            // frame only when the backup did not fail.
            update_waits_for_backup = backup.failed;
            g_state.went_back = false;
            if (!backup.failed)
                start_download();
        }
        ImGui::EndDisabled();
        ImGui::SameLine();
        if (ImGui::Button("Open the release page"))
            open_outside(utf8_to_utf16(latest_release_page_url()));
        // One message at a time: the waiting backup comes before the last failure, and the idle
        // hint shows when there is neither.
        if (update_waits_for_backup) {
            ImGui::TextColored(colours::error, "%s", g_state.backup_note.c_str());
            if (ImGui::Button("Update anyway")) {
                // No second backup is tried: this press goes straight to the download.
                update_waits_for_backup = false;
                g_state.went_back = false;
                start_download();
            }
        } else if (state == UpdateState::failed) {
            ImGui::TextColored(colours::error, "%s", g_state.update_message.c_str());
            // Why, on the line under the sentence: what the player can pass on.
            if (!g_state.update_reason.empty())
                ImGui::TextColored(colours::error, "%s", ("Why: " + visible_text(g_state.update_reason) + ".").c_str());
        }
        else
            hint_text(update_idle_hint(busy, !url.empty()));
        // This hint and the next concern the file to be downloaded, so neither shows without an
        // address, and both can show together.
        if (!url.empty() && !has_digest)
            hint_text(no_digest_hint);
        if (!url.empty() && !port_facts().signed_port)
            hint_text(unsigned_release_hint);
        go_back_row(version_to_go_back_to());
    } else if (state == UpdateState::downloading) {
        // Each counter is loaded once and used for both the bar and its text, so the two agree
        // within a frame.
        int64_t bytes = g_state.download_bytes.load();
        int64_t total = g_state.download_total.load();
        ImGui::ProgressBar(download_fraction(bytes, total), ImVec2(0.6f * available_width, 0),
                           download_progress_text(bytes, total).c_str());
        ImGui::SameLine();
        if (ImGui::Button("Cancel"))
            cancel_download();
    } else if (state == UpdateState::applying) {
        ImGui::ProgressBar(-(float)ImGui::GetTime(), ImVec2(0.6f * available_width, 0), "Unpacking...");
    } else {
        // Reached by any state not tested above, so a new UpdateState would read as "Updated"
        // until it gets its own branch.
        ImGui::TextColored(colours::ok, "Updated to %s.", latest.c_str());
        if (big_button("RESTART", ImVec2(200 * s, 40 * s), true, true)) {
            restart_launcher();
            post_quit();  // also when the new launcher did not start: the user starts it by hand
        }
        hint_text(update_restart_hint(g_state.mode));
    }
}
