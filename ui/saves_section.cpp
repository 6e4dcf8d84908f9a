/*
 * Draws the saves controls of two pages and carries out what they ask: restore, export and import.
 * Both entry points share one static section and one modal popup, which first lists the backups
 * and then, once one is chosen, asks for confirmation. Buttons only set fields of the section; the
 * popup and the move step read them afterwards. Every outcome ends up in g_state's backup_note and
 * backup_failed, which the note line shows, and a restore or import that changed the saves is
 * followed by a reread of settings, bindings and game folder.
 */
#include "ui/saves_section.h"

#include <algorithm>
#include <ctime>
#include <vector>

#include "base/paths.h"
#include "base/calendar.h"
#include "base/platform.h"
#include "base/sizes.h"
#include "base/text.h"
#include "hashes/sha256.h"
#include "imgui.h"
#include "imgui_internal.h"
#include "state/backup_duties.h"
#include "state/folder_status.h"
#include "state/launcher_state.h"
#include "state/saved_files.h"
#include "state/saves_archive.h"
#include "ui/finder.h"
#include "ui/outside_windows.h"
#include "ui/widgets.h"

namespace {

// Lives across frames. list_open keeps the popup up, asking picks which of its two views is drawn,
// and the two focus flags are one-shot requests that the drawing code clears.
struct SavesSection {
    bool list_open = false;
    bool asking = false;  // the confirmation of `chosen`
    bool focus_newest = false;
    bool focus_restore = false;
    std::vector<SaveBackup> backups;  // read as the list opens
    std::string current_card;         // card_a.raw's SHA-256 now ("" when there is none)
    // Index into backups, so it means something only for the list read by the latest open_list.
    size_t chosen = 0;
    std::wstring export_folder;  // the pickers' choices, acted on in the next frame
    std::wstring import_zip;
};

SavesSection& section() {
    static SavesSection instance;
    return instance;
}

// The text takes 16 characters for a four-digit year, well within the buffer.
std::string local_time_text(int64_t when) {
    std::tm local = local_fields(when);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
    return text;
}

// 1: the backup's card differs from the one in place, 0: the same, -1: it has none.
int card_against_current(const SaveBackup& backup, const std::string& current) {
    const SavedFile* card = card_in(backup.manifest);
    return !card ? -1 : card->sha256 == current ? 0 : 1;
}

// Reads the disk once per opening: the card is hashed here and the lines compare against that hash
// in every frame, so a card changed while the list is open is not noticed until it is opened
// again.
void open_list() {
    SavesSection& s = section();
    s.backups = list_save_backups(save_backups_folder());
    std::string card = read_whole_file(root_path(L"saves\\card_a.raw"));
    s.current_card = path_exists(root_path(L"saves\\card_a.raw")) ? sha256_of(card) : "";
    s.list_open = true;
    s.asking = false;
    s.focus_newest = true;
}

// What the last backup, restore, export or import did, wrapped: it may name a long path.
void backup_note_line() {
    if (g_state.backup_note.empty())
        return;
    ImGui::PushStyleColor(ImGuiCol_Text, g_state.backup_failed ? colours::error : colours::muted);
    ImGui::PushTextWrapPos(0);
    ImGui::TextUnformatted(g_state.backup_note.c_str());
    ImGui::PopTextWrapPos();
    ImGui::PopStyleColor();
}

// Needed after the files were replaced; otherwise the launcher would go on with the old settings
// and bindings in memory.
void reread_saves() {
    // What the game and the pages read of saves\ is read again.
    load_settings();
    load_bindings();
    check_game_folder();
}

void restore_chosen() {
    SavesSection& s = section();
    if (s.chosen >= s.backups.size())
        return;
    // The buttons that open the popup are disabled while busy, but a game or build may have
    // started since, so the state is checked again at the moment of writing.
    if (launcher_busy()) {
        g_state.backup_note = "Close the game (or wait for the build) first: nothing was restored.";
        g_state.backup_failed = true;
        return;
    }
    BackupOutcome outcome = restore_save_backup(s.backups[s.chosen], root_path(L"saves"), save_backups_folder(),
                                                g_state.launcher_version, wall_clock_seconds());
    g_state.backup_note = outcome.line;
    g_state.backup_failed = outcome.failed;
    if (outcome.made)
        reread_saves();
}

// The export or import a picker chose, once it has chosen.
void move_chosen_saves() {
    // Each path works as a request: not empty means pending. It is cleared whatever the outcome,
    // so a failed or refused move is tried once and not again in every frame.
    SavesSection& s = section();
    if (!s.export_folder.empty()) {
        SavesMove move = export_saves(root_path(L"saves"), s.export_folder, g_state.launcher_version,
                                      wall_clock_seconds());
        g_state.backup_note = move.line;
        g_state.backup_failed = !move.done;
        s.export_folder.clear();
    }
    if (!s.import_zip.empty()) {
        // The picker may have been opened before the launcher became busy. Only the import is
        // refused here, as it writes into the saves folder; the export reads from it.
        if (launcher_busy() || update_in_progress()) {
            g_state.backup_note = "Close the game (or wait for the build) first: nothing was imported.";
            g_state.backup_failed = true;
        } else {
            SavesMove move = import_saves(s.import_zip, root_path(L"saves"), save_backups_folder(),
                                          g_state.launcher_version, wall_clock_seconds());
            g_state.backup_note = move.line;
            g_state.backup_failed = !move.done;
            if (move.done)
                reread_saves();
        }
        s.import_zip.clear();
    }
}

// Has to be called in every frame while the list is open, from the same place in the window, since
// the popup's id depends on the current id stack.
void draw_list_popup() {
    SavesSection& s = section();
    const char* const id = "##backups";
    if (!s.list_open)
        return;
    // Opens the popup on the first frame after list_open is set. For the same reason each way out
    // below clears list_open: closing the popup alone would bring it back on the next frame.
    if (!ImGui::IsPopupOpen(id))
        ImGui::OpenPopup(id);
    const float scale = g_state.ui_scale;
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(ImVec2(viewport->Pos.x + viewport->Size.x * 0.5f, viewport->Pos.y + viewport->Size.y * 0.5f),
                            ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    // At scale 1 a viewport 1280 wide gives 760, and one 700 wide gives 660. Height 0 fits the
    // contents.
    ImGui::SetNextWindowSize(ImVec2(std::min(viewport->Size.x - 40 * scale, 760 * scale), 0), ImGuiCond_Always);
    if (!ImGui::BeginPopupModal(id, nullptr,
                                ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                                    ImGuiWindowFlags_NoSavedSettings))
        return;
    ImGuiContext& g = *GImGui;
    // Read once for both views: in the list it closes the popup, in the question it counts as
    // Cancel. Key repeat is off, so a held key acts once.
    bool cancel = ImGui::IsKeyPressed(ImGuiKey_Escape, false) || ImGui::IsKeyPressed(ImGuiKey_NavGamepadCancel, false);
    if (!s.asking) {
        section_header("BACKUPS OF YOUR SAVES");
        if (s.backups.empty())
            hint_text("No backups yet: one is made before every build, each time the game starts and before an update.");
        // Shows the first 40 at most; the loop index is also the index stored in chosen.
        for (size_t i = 0; i < s.backups.size() && i < 40; ++i) {
            const SaveBackup& backup = s.backups[i];
            std::string line = backup_line(local_time_text(backup.manifest.made_at), backup.manifest.why,
                                           backup.size(), card_against_current(backup, s.current_card));
            ImGui::PushID((int)i);
            // A selectable normally closes its popup when pressed. The flag keeps it open so the
            // next frame can draw the question in its place.
            if (ImGui::Selectable(line.c_str(), false, ImGuiSelectableFlags_NoAutoClosePopups)) {
                s.chosen = i;
                s.asking = true;
                s.focus_restore = true;
            }
            // The focus is given once. Were the flag left set, every frame would pull the focus
            // back to the first line and the others could not be reached.
            if (i == 0 && s.focus_newest) {
                ImGui::SetFocusID(ImGui::GetItemID(), ImGui::GetCurrentWindow());
                s.focus_newest = false;
            }
            ImGui::PopID();
        }
        ImGui::Spacing();
        if (ImGui::Button("Close") || cancel) {
            s.list_open = false;
            ImGui::CloseCurrentPopup();
        }
    } else {
        // In range because asking is set only together with an index into the list just read.
        const SaveBackup& backup = s.backups[s.chosen];
        ImGui::PushTextWrapPos(0);
        ImGui::Text("Restore the backup made %s (%s)?", local_time_text(backup.manifest.made_at).c_str(),
                    backup.manifest.why.c_str());
        ImGui::PopTextWrapPos();
        hint_text("Your saves as they are now are backed up first, so this can be undone.");
        ImGui::Spacing();
        bool restore = ImGui::Button("Restore", ImVec2(200 * scale, 40 * scale));
        if (s.focus_restore) {
            ImGui::SetFocusID(ImGui::GetItemID(), ImGui::GetCurrentWindow());
            ImGui::SetNavCursorVisible(g.NavCursorVisible);
            s.focus_restore = false;
        }
        ImGui::SameLine();
        // If both answers arrive in one frame, Cancel wins and nothing is restored.
        bool back = ImGui::Button("Cancel", ImVec2(200 * scale, 40 * scale)) || cancel;
        if (restore && !back)
            restore_chosen();
        // Closes after a failed restore too; the reason is then in the note line under the
        // buttons.
        if (restore || back) {
            s.list_open = false;
            s.asking = false;
            ImGui::CloseCurrentPopup();
        }
    }
    ImGui::EndPopup();
}

}  // namespace

// The separator bytes are the middle dot in UTF-8. A card value other than 0 or 1 adds no ending.
std::string backup_line(const std::string& when, const std::string& why, uint64_t size, int card) {
    std::string line = when + "  \xC2\xB7  " + why + "  \xC2\xB7  " + size_text(size);
    if (card == 1)
        line += "  \xC2\xB7  its card differs from yours";
    else if (card == 0)
        line += "  \xC2\xB7  the same card as yours";
    return line;
}

// Draws nothing when there is no card or its size is sound.
void damaged_card_row() {
    uint64_t size = g_state.save_card_size;
    if (!g_state.save_card_present || card_size_is_sound(size))
        return;
    ImGui::TextColored(colours::error, "The memory card saves\\card_a.raw looks damaged (%s: not a memory card's size).",
                       size_text(size).c_str());
    SavesSection& s = section();
    bool busy = launcher_busy() || update_in_progress();
    ImGui::BeginDisabled(busy);
    if (ImGui::Button("Restore the newest sound backup")) {
        // Opens the list first, since the index found next refers to the backups it reads. Setting
        // asking then skips the list view, so the popup starts at the question.
        open_list();
        int newest = newest_with_a_sound_card(s.backups);
        if (newest < 0) {
            // Takes back what open_list set, so no popup appears and only the note tells the
            // result.
            s.list_open = false;
            g_state.backup_note = "No backup holds a sound memory card.";
            g_state.backup_failed = true;
        } else {
            s.chosen = (size_t)newest;
            s.asking = true;
            s.focus_restore = true;
        }
    }
    ImGui::EndDisabled();
    backup_note_line();
    draw_list_popup();
}

void draw_saves_section() {
    section_header("SAVES");
    hint_text("Your memory card and settings live in the saves folder here. The launcher backs them up (outside this "
              "folder) before every build, each time the game starts and before an update. Export saves makes one zip "
              "of them to move to another PC or a Steam Deck, where Import saves puts them in place.");
    bool busy = launcher_busy() || update_in_progress();
    ImGui::BeginDisabled(busy);
    if (ImGui::Button("Restore a backup..."))
        open_list();
    ImGui::EndDisabled();
    ImGui::SameLine();
    if (ImGui::Button("Open the saves folder")) {
        // Made first, so that there is a folder to open even before anything was saved.
        create_folder(root_path(L"saves"));
        open_outside(root_path(L"saves"));
    }
    // To another PC or a Steam Deck: one zip, and back.
    SavesSection& s = section();
    ImGui::BeginDisabled(busy);
    // The pickers get addresses inside the static section, which stay valid after this function
    // returns.
    picker_button("Export saves...", FinderKind::save_location, &s.export_folder);
    ImGui::SameLine();
    picker_button("Import saves...", FinderKind::saves_zip, &s.import_zip);
    ImGui::EndDisabled();
    // Runs before the note line below, so the outcome shows in the same frame.
    move_chosen_saves();
    if (busy)
        hint_text("Close the game (or wait for the build) to restore, export or import saves.");
    backup_note_line();
    draw_list_popup();
}

// Assigns over the instance instead of replacing it, so addresses of its fields stay valid.
void reset_saves_section() { section() = SavesSection(); }
